// The Picture menu: exploring the picture by ear, describing its colours and reading its text.
// Its items are read with their keys, and are disabled until a picture is open.
//
//   "&Explore" Ctrl+E           the focus goes to the picture, which says where the cursor is
//   "&Describe colours" Ctrl+D  says what colours the picture mostly has (app/explore.h)
//   "Read &text" Ctrl+T         reads the text in the picture (app/text_reader.h)
#pragma once

#include <QMenu>
#include <functional>

#include "app/keyed_menu.h"

class PictureView;
class QMenuBar;

// Builds the menu into `bar`; its items are made with `add_command` (text and command id).
QMenu* BuildPictureMenu(QMenuBar* bar,
                        const std::function<QAction*(QMenu*, const char*, int)>& add_command);

// Enables the menu's items when there is a picture.
void EnablePictureMenu(const std::function<QAction*(int)>& action, bool have_picture);

// Carries out Explore on `view`. Describe is said by the window, which holds the picture.
void ExploreCommand(PictureView* view);
