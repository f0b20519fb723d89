// The viewer from start to end.
#pragma once

#include <optional>
#include <string>

// Opens the sound device, runs the main window until it is closed, closes the device.
// `picture`, when given, opens as the Open command opens a chosen file, once the window is
// showing, so that a failure's message box stands over it. When no sound device can be had,
// says so and shows no window. Returns the exit status, 0.
int RunViewer(const std::optional<std::string>& picture = std::nullopt);
