// The text windows the viewer shows, read as the user finds them, for the window's tests.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class TextWindow;

// A text window the program showed, as the user found it.
struct Shown {
  QString title, text;
  bool read_only = false, field_focused = false;
  // The line above the text, whether it shows, and what the screen reader reads after the
  // field's name.
  QString note;
  bool note_shown = false;
  QString description;
};

// The text windows shown while `action` runs and, until one has been, for up to `wait_ms`
// after it: each read once the window system has made it active and its focus has arrived,
// handed to `use` (which must close it), or else closed with its Close button.
std::vector<Shown> TextWindows(const std::function<void()>& action, int wait_ms = 0,
                               const std::function<void(TextWindow&)>& use = nullptr);
