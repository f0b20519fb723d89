// What the viewer's file dialogs (Open, Save sound as) share: where they start, and how one is
// shown and its answer read.
#pragma once

#include <optional>
#include <string>

class QFileDialog;

// Starts `dialog` at `path`: in its folder, offering its file name. In the working folder when
// `path` is empty. The working folder itself is left where it is.
void StartDialogAt(QFileDialog* dialog, const std::string& path);

// Shows `dialog` until the user answers it. The path picked or typed, as the system's bytes, or
// nothing when the user cancels.
std::optional<std::string> RunFileDialog(QFileDialog* dialog);
