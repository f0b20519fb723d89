// The Save sound as and Save picture as dialogs: the user picks or types the name of the WAV
// or PNG file to write.
#pragma once

#include <optional>
#include <string>

class QFileDialog;
class QWidget;

// Shows the Save sound as dialog owned by `owner`, offering `suggested_path`. The path picked
// or typed, with ".wav" added to a name that has no ending, or nothing when the user cancels.
// Choosing a file that exists asks first whether to replace it.
std::optional<std::string> ChooseSoundFile(QWidget* owner, const std::string& suggested_path);

// Sets `dialog` up as ChooseSoundFile shows it.
void SetUpSaveSoundDialog(QFileDialog* dialog, const std::string& suggested_path);

// The same for Save picture as: ".png", "PNG pictures".
std::optional<std::string> ChoosePictureFile(QWidget* owner, const std::string& suggested_path);
void SetUpSavePictureDialog(QFileDialog* dialog, const std::string& suggested_path);
