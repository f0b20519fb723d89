// The Open dialog: the user picks a picture, or types the name of one.
#pragma once

#include <optional>
#include <string>

class QFileDialog;
class QWidget;

// Shows the Open dialog owned by `owner`, starting at `last_path` (or the working folder
// when it is empty). The path picked or typed, which need not exist, or nothing when the
// user cancels. The working folder is left where it is.
std::optional<std::string> ChoosePicture(QWidget* owner, const std::string& last_path);

// Sets `dialog` up as ChoosePicture shows it.
void SetUpOpenDialog(QFileDialog* dialog, const std::string& last_path);
