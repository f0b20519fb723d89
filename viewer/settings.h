// The settings file: the playback preferences kept across runs in "sonigraf.ini" in the
// working directory.
//
// The file is plain text, one decimal number per line, in the preference table's group
// order (sample rate, channel, direction, loop mode, listening size, style, emphasis). It is
// read when the window opens and written only by the Save command. Files saved before the
// listening size, the style or the emphasis existed have four to six lines; the fields they
// lack keep their values (Original, Samples and Light parts, at the window's start).
#pragma once

#include <cstddef>

#include "sound/preferences.h"

constexpr const char* kSettingsFile = "sonigraf.ini";

// The longest line the reader takes at once; the rest of a longer line is read as the next
// field's line.
constexpr size_t kSettingsLineLength = 999;

// Reads settings from `size` bytes of `text` into `preferences`, field by field: each line
// must begin with a decimal number (white space before it and anything after it are
// ignored); a value the field's group does not offer is read as the field's default. At the
// first missing or unreadable line reading stops, and that field and every later one keep
// their values. Returns how many fields were set (at most kPreferenceGroupCount).
int ReadSettings(const char* text, size_t size, Preferences* preferences);

// Reads the settings file `file_name` as ReadSettings does. A file that cannot be opened
// sets nothing: 0.
int ReadSettingsFile(const char* file_name, Preferences* preferences);

// Writes `preferences` to `file_name`, one "%d\n" line per field. The lines go to a new file
// beside it that replaces the old one only once everything has been written and closed, so
// a failed save leaves the old file as it was. False on any failure.
bool WriteSettingsFile(const char* file_name, const Preferences& preferences);
