// The viewer from start to end.
#pragma once

// Opens the sound device, runs the main window until it is closed, closes the device.
// When no sound device can be had, says so and shows no window. Returns the exit status, 0.
int RunViewer();
