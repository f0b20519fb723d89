/*
 * Brackets the main window's whole life, its destruction included, between opening and closing the
 * sound device.
 */
#include "app/viewer.h"

#include "app/main_window.h"
#include "app/message_box.h"
#include "app/sonigraf.h"
#include "sound/sound.h"

int RunViewer() {
  if (!SoundOpen()) {
    ShowMessage(nullptr, QMessageBox::Critical, kErrorCaption, kSoundErrorText);
    return 0;
  }
  {
    MainWindow window;
    window.exec();
  }
  SoundClose();
  return 0;
}
