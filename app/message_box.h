// The program's message boxes: modal, one OK button, the text shown as plain text (a file
// name is never read as markup).
#pragma once

#include <QMessageBox>
#include <string>

// Shows `text` and waits until the user dismisses it. `owner` may be null.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                 const std::string& text);
