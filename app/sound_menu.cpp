/*
 * Turns the sound commands and the Play and Stop buttons into calls on the sound functions, and
 * has the window say where the sound is or how it changed. Command reports whether the id was one
 * it handles. The sound's state is kept outside this class; Update copies it to the check mark on
 * Pause.
 */
#include "app/sound_menu.h"

#include <QAction>
#include <QMenuBar>

#include "app/accessibility.h"
#include "app/menu_keys.h"
#include "sound/sound.h"
#include "viewer/commands.h"
#include "viewer/listening_text.h"

namespace {

const KeyedItem kSoundMenu[] = {
    {kPlayCommand, "&Play", "F5", Qt::Key_F5},
    {kPauseCommand, "P&ause", "F6", Qt::Key_F6},
    {kStopCommand, "&Stop", "Escape", Qt::Key_Escape},
    {kBackCommand, "&Back", "Ctrl+Left", Qt::CTRL | Qt::Key_Left},
    {kForwardCommand, "&Forward", "Ctrl+Right", Qt::CTRL | Qt::Key_Right},
    {kWhereCommand, "&Where am I", "Ctrl+I", Qt::CTRL | Qt::Key_I},
};

}  // namespace

SoundMenu::SoundMenu(QMenuBar* bar, WindowState& window) : window_(window) {
  auto* menu = new CheckableMenu(QObject::tr("&Sound"), bar);
  bar->addMenu(menu);
  AddKeyedItems(window, menu, kSoundMenu);
  // Pause is at position 1 of kSoundMenu, counted from 0; reordering the table means changing this
  // index too.
  pause_ = menu->actions()[1];
  pause_->setCheckable(true);
}

bool SoundMenu::Command(int id) {
  switch (id) {
    case kPlayButton:
    case kPlayCommand:
      SoundPlay();
      return true;
    case kStopButton:
      SoundStop();
      return true;
    case kStopCommand:
      // Escape stops whatever is going on: the sound, and what the window is doing.
      SoundStop();
      window_.StopWork();
      return true;
    case kPauseCommand:
      Pause();
      return true;
    case kBackCommand:
      Move(-1);
      return true;
    case kForwardCommand:
      Move(1);
      return true;
    case kWhereCommand:
      window_.Say(WhereText(SoundWhere(), PictureFacts(), PagePlace()));
      return true;
  }
  return false;
}

void SoundMenu::Update() {
  // Play, Stop, a rebuilt sound or its end all leave it unpaused; only Pause pauses it.
  pause_->setChecked(SoundWhere().state == SoundState::kPaused);
}

// SoundResume is tried only when SoundPause returns false; when both do, nothing is said.
void SoundMenu::Pause() {
  if (SoundPause()) {
    window_.Say("Paused");
  } else if (SoundResume()) {
    window_.Say("Playing");
  }
}

// Negative `tenths` goes back. SoundWhere is asked after the move, so the new place is the one
// said.
void SoundMenu::Move(int tenths) {
  SoundMove(tenths);
  window_.Say(WhereText(SoundWhere(), PictureFacts(), PagePlace()));
}
