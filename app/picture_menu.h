// The Picture menu: exploring the picture by ear, describing its colours and faces, reading its
// text, checking a photo, finding words in the text, and acting on the screen a screenshot was
// taken of. Its items are read with their keys, and are disabled until a picture is open.
//
//   "&Explore" Ctrl+E           the focus goes to the picture, which says where the cursor is
//   "&Describe" Ctrl+D          says what colours the picture mostly has (viewer/explore.h), then
//                               its faces (app/face_search.h)
//   "Read &text" Ctrl+T         reads the text in the picture (app/text_reader.h)
//   "C&heck photo" Ctrl+K       says whether the photo is sharp and well lit, and its faces
//                               (photo/photo_check.h)
//   "&Find text…" Ctrl+F        the Find text dialog (app/find_dialog.h), then the next line
//                               that holds the text (viewer/text_search.h), the text read first
//                               when it has not been
//   "Find &next" F3             the next line that holds the text looked for last (the dialog,
//   "Find pre&vious" Shift+F3   when nothing has been looked for yet), and the previous one
//   "Cli&ck" Ctrl+Enter         clicks the word the cursor is on on the real screen
//   "Dou&ble-click" Ctrl+Shift+Enter  double-clicks it
//   "&Right-click" Shift+F10 or the Menu key  right-clicks it (app/clicker.h)
#pragma once

#include <string>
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
  // Asks for the text to find, then finds it forward.
  void AskAndFind();
  // Finds `typed` forward or back, reading the text first when it has not been.
  void Find(const std::string& typed, bool forward);

  WindowState& window_;
  std::vector<QAction*> items_;
  std::string last_find_;  // the text looked for last
};
