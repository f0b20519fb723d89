// The window that shows the text found in a picture: titled "Text in NAME", the text in a
// read-only, multi-line field that has the focus (without the line break that ends
// Tesseract's last line), and a Close button. Above the field, when there is something to
// tell, a line of note (how the page lay, that some words may be misread), which is also the
// field's accessible description, so that a screen reader reads it after the field's name. A screen
// reader reads the field as any text: the arrows move through it by line and by character, Ctrl+A
// selects it all and Ctrl+C copies it. Escape or Close closes the window.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;

class TextWindow : public QDialog {
  Q_OBJECT

 public:
  // `name` is the picture's file name as the title bar shows it; `text` and `note` are UTF-8;
  // an empty `note` shows no line.
  TextWindow(QWidget* owner, const std::string& name, const std::string& text,
             const std::string& note = "");

  QPlainTextEdit* Field() const { return field_; }
  // The line above the field, hidden when there is nothing to tell.
  QLabel* Note() const { return note_; }

 private:
  QPlainTextEdit* field_;
  QLabel* note_;
};

// Shows the text found in the picture named `name`, with its note, and waits until the window
// is closed.
void ShowTextWindow(QWidget* owner, const std::string& name, const std::string& text,
                    const std::string& note);
