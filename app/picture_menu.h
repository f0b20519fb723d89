// The Picture menu: exploring the picture by ear, describing its colours and reading its text.
// Its items are read with their keys, and are disabled until a picture is open.
//
//   "&Explore" Ctrl+E           the focus goes to the picture, which says where the cursor is
//   "&Describe colours" Ctrl+D  says what colours the picture mostly has (viewer/explore.h)
//   "Read &text" Ctrl+T         reads the text in the picture (app/text_reader.h)
#pragma once

#include <vector>

#include "app/window_state.h"

class QMenuBar;

class PictureMenu : public MenuPart {
 public:
  PictureMenu(QMenuBar* bar, WindowState& window);

  bool Command(int id) override;
  void Update() override;

 private:
  void Explore();

  WindowState& window_;
  std::vector<QAction*> items_;
};
