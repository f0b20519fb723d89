// The Find text dialog: titled "Find text", one field, "Text to find", which holds the last
// text looked for, selected, and the buttons Find (the default: Enter) and Cancel (Escape).
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  // `last` is the text looked for last, UTF-8.
  FindDialog(QWidget* owner, const std::string& last);

  QLineEdit* Field() const { return field_; }

 private:
  QLineEdit* field_;
};

// Asks for the text to find, offering `last`; the text, UTF-8, or nothing when the user
// cancels.
std::optional<std::string> AskTextToFind(QWidget* owner, const std::string& last);
