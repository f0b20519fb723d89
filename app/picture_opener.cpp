#include "app/picture_opener.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/picture_view.h"
#include "app/text_reader.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"

PictureOpener::PictureOpener(WindowState& window, PictureWindow& picture_window, QObject* parent)
    : QObject(parent), window_(window), picture_window_(picture_window) {}

void PictureOpener::Open(const std::string& path) {
  QWidget* before = window_.FocusedControl();
  // Opening by the menu only builds the sound; Play starts it, and has the focus.
  if (OpenPath(picture_window_, path)) {
    ShowPicture();
    window_.TellFacts(false);
    window_.FocusPlay();
  } else {
    window_.ReturnFocus(before);
  }
  emit Ended();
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
      this,
      [this, bytes] {
        // A dropped picture sounds at once.
        if (OpenPath(picture_window_, bytes)) {
          ShowPicture();
          SoundPlay();
          window_.TellFacts(true);
        }
        emit Ended();
      },
      Qt::QueuedConnection);
}

void PictureOpener::ShowPicture() {
  window_.Picture()->SetPicture(current_image.get());
  window_.Text()->PictureOpened();
}
