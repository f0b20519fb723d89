#include "app/run_viewer.h"

#include "app/main_window.h"
#include "app/message_box.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"

int RunViewer(const std::optional<std::string>& picture) {
  if (!SoundOpen()) {
    ShowMessage(nullptr, QMessageBox::Critical, kErrorCaption, kSoundErrorText);
    return 0;
  }
  {
    MainWindow window;
    // Queued, it runs from the window's own event loop: exec() has shown the window by then.
    if (picture) {
      QMetaObject::invokeMethod(
          &window, [&window, path = *picture] { window.OpenPicture(path); }, Qt::QueuedConnection);
    }
    window.exec();
  }
  SoundClose();
  return 0;
}
