// The viewer from start to end.
#pragma once

#include "viewer/command_line.h"

// Opens the sound device, runs the main window until it is closed, closes the device.
// What the command line names opens once the window is showing, so that a failure's message
// box stands over it: a PICTURE as the Open command opens a chosen file, --paste as Paste
// picture, --screenshot with the screen (or with --window the active window) as it was before
// the window first appeared; with
// --read-text, its text is read as soon as it has opened. The window then serves the starts
// that follow in the same desktop session (app/session_service.h). When no sound device can be
// had, says so and shows no window. Returns the exit status, 0.
int RunViewer(const ViewerCommandLine& command_line = {});
