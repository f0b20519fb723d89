// The Picture menu: exploring the picture by ear, describing its colours and faces, reading its
// text and checking a photo. Its items are read with their keys, and are disabled until a
// picture is open.
//
//   "&Explore" Ctrl+E           the focus goes to the picture, which says where the cursor is
//   "&Describe" Ctrl+D          says what colours the picture mostly has (viewer/explore.h), then
//                               its faces (app/face_search.h)
//   "Read &text" Ctrl+T         reads the text in the picture (app/text_reader.h)
//   "C&heck photo" Ctrl+K       says whether the photo is sharp and well lit, and its faces
//                               (photo/photo_check.h)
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
