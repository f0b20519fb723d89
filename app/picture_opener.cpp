#include "app/picture_opener.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/picture_view.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

namespace {

// An opening that takes longer than this says so.
constexpr int kSlowOpeningMs = 500;

}  // namespace

PictureOpener::PictureOpener(WindowState& window, QObject* parent)
    : QObject(parent), window_(window), opening_([this] {
        // A load's thread only asks the window's thread to look.
        QMetaObject::invokeMethod(this, &PictureOpener::Finish, Qt::QueuedConnection);
      }) {
  slow_.setSingleShot(true);
  slow_.setInterval(kSlowOpeningMs);
  connect(&slow_, &QTimer::timeout, this, [this] {
    if (!opening_.opening()) return;
    window_.Say("Opening " + opening_.name());
    said_opening_ = true;
  });
}

void PictureOpener::Open(const std::string& path) {
  Start(path, Then::kWaitForPlay);
}

bool PictureOpener::CanOpen(const QMimeData& data) {
  return data.hasUrls();
}

void PictureOpener::Drop(const QMimeData& data) {
  // Only the first file is opened.
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty()) return;
  const QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return;
  const std::string bytes = QFile::encodeName(path).toStdString();
  QMetaObject::invokeMethod(
      this, [this, bytes] { Start(bytes, Then::kPlay); }, Qt::QueuedConnection);
}

void PictureOpener::Start(const std::string& path, Then then) {
  std::optional<OpeningRequest> request = FileOpening(path, loader_maker_);
  if (!request) {
    window_.ShowError(LoadErrorText(path));
    return;
  }
  then_ = then;
  said_opening_ = false;
  opening_.Start(std::move(*request));
  SetBusy(true);
  slow_.start();
}

bool PictureOpener::Abandon() {
  if (!opening_.Abandon()) return false;
  slow_.stop();
  SetBusy(false);
  window_.Say("Opening stopped");
  emit Ended();
  return true;
}

void PictureOpener::Finish() {
  std::optional<OpenedPicture> ended = opening_.TakeEnded();
  if (!ended) return;  // an abandoned load, or the one that counts still running
  slow_.stop();
  SetBusy(false);  // before any message box, which waits for the user
  if (ended->picture.image == nullptr) {
    window_.ShowError(ended->error);
    emit Ended();
    return;
  }
  OpenImage(std::move(*ended));
  window_.SetTitle(TitleText(current_image_name));
  window_.Picture()->SetPicture(current_image.get());
  window_.Text()->PictureOpened();
  if (then_ == Then::kPlay) {
    SoundPlay();
    window_.TellFacts(true);
  } else {
    // The facts are heard with the window as it becomes active again after the dialog, as
    // the screen reader reads its title and description. An opening slow enough to have said
    // "Opening NAME" has been heard with the window long before, and says them.
    window_.TellFacts(said_opening_);
    window_.FocusPlay();
  }
  emit Ended();
}

void PictureOpener::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  window_.SetBusy(busy);
}
