// The window that shows the text found in a picture: titled "Text in NAME", the text in a
// read-only, multi-line field that has the focus (without the line break that ends
// Tesseract's last line), and a Close button. A screen reader reads
// the field as any text: the arrows move through it by line and by character, Ctrl+A selects
// it all and Ctrl+C copies it. Escape or Close closes the window.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

class TextWindow : public QDialog {
  Q_OBJECT

 public:
  // `name` is the picture's file name as the title bar shows it; `text` is UTF-8.
  TextWindow(QWidget* owner, const std::string& name, const std::string& text);

  QPlainTextEdit* Field() const { return field_; }

 private:
  QPlainTextEdit* field_;
};

// Shows the text found in the picture named `name` and waits until the window is closed.
void ShowTextWindow(QWidget* owner, const std::string& name, const std::string& text);
