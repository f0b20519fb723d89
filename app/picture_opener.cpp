#include "app/picture_opener.h"

#include <QMimeData>
#include <algorithm>
#include <utility>

#include "app/clipboard_picture.h"
#include "app/face_search.h"
#include "app/picture_view.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

namespace {

// An opening that takes longer than this says so.
constexpr int kSlowOpeningMs = 500;
// The screen reader reads a window that becomes active, its title and its description, within
// this time. A picture started with that comes later is said; one that comes sooner is in the
// description as it is read (said as well, it would be heard twice).
constexpr int kWindowReadMs = 100;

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

PictureOpener::Then PictureOpener::ThenOf(Facts facts) {
  switch (facts) {
    case Facts::kSaid:
      return Then::kSayFacts;
    case Facts::kAtStart:
      return Then::kAtStart;
    case Facts::kWithTheWindow:
      break;
  }
  return Then::kWaitForPlay;
}

void PictureOpener::Open(const std::string& path, Facts facts) {
  Start(path, ThenOf(facts));
}

void PictureOpener::OpenData(OpeningRequest request, Facts facts) {
  Start(std::move(request), ThenOf(facts));
}

bool PictureOpener::CanOpen(const QMimeData& data) {
  const QStringList formats = data.formats();
  return data.hasUrls() || data.hasImage() ||
         std::any_of(formats.begin(), formats.end(), [](const QString& format) {
           return format.startsWith("image/") || format == "application/pdf";
         });
}

void PictureOpener::Drop(const QMimeData& data) {
  FoundPicture found = FindPicture(&data, true);
  QMetaObject::invokeMethod(
      this,
      [this, found = std::move(found)]() mutable {
        switch (found.kind) {
          case FoundPicture::Kind::kFile:
            return Start(found.path, Then::kPlay);
          case FoundPicture::Kind::kData:
            return Start(DataOpening(kPastedPictureName, kPastedPictureName, std::move(found.load)),
                         Then::kPlay);
          case FoundPicture::Kind::kTooLarge:
            return window_.ShowError(kClipboardTooLargeText);
          case FoundPicture::Kind::kNothing:
            return;
        }
      },
      Qt::QueuedConnection);
}

void PictureOpener::Start(const std::string& path, Then then) {
  std::optional<OpeningRequest> request = FileOpening(path, loader_maker_);
  if (!request) {
    window_.ShowError(LoadErrorText(path));
    return;
  }
  Start(std::move(*request), then);
}

void PictureOpener::TurnPage(int step) {
  const int from = turning_to_ >= 0 && opening_.opening() ? turning_to_ : current_page;
  std::optional<OpeningRequest> request = PageOpening(from + step);
  if (!request) {
    window_.Say(step > 0 ? kNoNextPageText : kNoPreviousPageText);
    return;
  }
  Start(std::move(*request), Then::kTurned);
  turning_to_ = from + step;
}

bool PictureOpener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ActivationChange) activation_.start();
  return QObject::eventFilter(watched, event);
}

void PictureOpener::Start(OpeningRequest request, Then then) {
  if (then == Then::kAtStart && !watching_window_) {
    window_.Owner()->installEventFilter(this);
    watching_window_ = true;
  }
  then_ = then;
  turning_to_ = -1;
  read_text_ = false;  // asked of an opening once it has started
  said_opening_ = false;
  opening_.Start(std::move(request));
  SetBusy(true);
  slow_.start();
}

bool PictureOpener::Abandon() {
  if (!opening_.Abandon()) return false;
  turning_to_ = -1;
  read_text_ = false;
  slow_.stop();
  SetBusy(false);
  window_.Say("Opening stopped");
  emit Ended();
  return true;
}

void PictureOpener::Finish() {
  std::optional<OpenedPicture> ended = opening_.TakeEnded();
  if (!ended) return;  // an abandoned load, or the one that counts still running
  turning_to_ = -1;
  slow_.stop();
  SetBusy(false);  // before any message box, which waits for the user
  const bool read_text = std::exchange(read_text_, false);
  if (ended->picture.image == nullptr) {
    window_.ShowError(ended->error);
    emit Ended();
    return;
  }
  const std::string note = ended->note;
  OpenImage(std::move(*ended));
  window_.SetTitle(TitleText(current_image_name));
  window_.Picture()->SetPicture(current_image.get());
  window_.Text()->PictureOpened();
  window_.Faces()->PictureOpened();
  if (then_ == Then::kPlay) {
    SoundPlay();
    window_.TellFacts(true, note);
  } else if (then_ == Then::kTurned) {
    window_.TellFacts(true);
  } else {
    // The facts are heard with the window as it becomes active again after the dialog, as
    // the screen reader reads its title and description. An opening slow enough to have said
    // "Opening NAME" has been heard with the window long before, and says them; so does the
    // picture the program started with when it comes after the window became active: the
    // screen reader has read the window without it.
    const bool window_read = then_ == Then::kAtStart && window_.Owner()->isActiveWindow() &&
                             (!activation_.isValid() || activation_.elapsed() >= kWindowReadMs);
    window_.TellFacts(then_ == Then::kSayFacts || said_opening_ || window_read, note);
    // Its text to be read at once, the picture has the focus, where the text window goes back
    // to and T walks the lines it showed.
    if (read_text) {
      window_.ReturnFocus(window_.Picture());
    } else {
      window_.FocusPlay();
    }
  }
  if (read_text) window_.Text()->Read();
  emit Ended();
}

void PictureOpener::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  window_.SetBusy(busy);
}
