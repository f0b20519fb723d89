#include "app/run_viewer.h"

#include <QApplication>
#include <ctime>

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/screen_capture.h"
#include "app/session_service.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/sonigraf.h"

int RunViewer(const ViewerCommandLine& command_line) {
  if (!SoundOpen()) {
    ShowMessage(nullptr, QMessageBox::Critical, kErrorCaption, kSoundErrorText);
    return 0;
  }
  {
    MainWindow window;
    // Taken before the window first appears: nothing of the program's is on the screen yet.
    Screenshot screen;
    const std::time_t taken = std::time(nullptr);
    if (command_line.screenshot) {
      bool done = false;
      window.Capture()->Take(
          nullptr,
          [&](Screenshot shot) {
            screen = std::move(shot);
            done = true;
          },
          command_line.window_alone ? ScreenCapture::What::kWindowAlone
                                    : ScreenCapture::What::kWholeScreen);
      while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The starts that follow, in this desktop session, come to this window.
    SessionService session(window, nullptr);
    session.Register();
    // Queued, it runs from the window's own event loop: exec() has shown the window by then.
    QMetaObject::invokeMethod(
        &window,
        [&] {
          if (command_line.picture) {
            window.OpenPicture(*command_line.picture, WindowState::Facts::kAtStart);
          }
          if (command_line.paste) window.Command(kPasteCommand);
          if (command_line.screenshot && screen.image.isNull()) window.ShowError(kNoScreenshotText);
          if (command_line.screenshot && !screen.image.isNull())
            window.OpenData(ScreenshotOpening(std::move(screen), taken),
                            WindowState::Facts::kAtStart);
          if (command_line.read_text) window.Opener()->ReadTextOnceOpened();
        },
        Qt::QueuedConnection);
    window.exec();
  }
  SoundClose();
  return 0;
}
