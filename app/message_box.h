// The program's message boxes: modal, one OK button, the text shown as plain text (a file
// name is never read as markup).
#pragma once

#include <QMessageBox>
#include <string>

// Shows `text` and waits until the user dismisses it. `owner` may be null. A screen reader
// reads the box by `accessible_name` when there is one, by its caption otherwise.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                 const std::string& text, const char* accessible_name = nullptr);
