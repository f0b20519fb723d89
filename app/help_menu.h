// The Help menu: "&About", the About box (its caption "Info", read as "About Sonigraf").
#pragma once

#include "app/window_state.h"

class QMenuBar;

class HelpMenu : public MenuPart {
 public:
  HelpMenu(QMenuBar* bar, WindowState& window);

  bool Command(int id) override;

 private:
  WindowState& window_;
};
