// The settings file: the playback preferences kept across runs in "sonigraf.ini" in the
// working directory.
//
// The file is plain text, one decimal number per line, in the preference table's group
// order (sample rate, channel, direction, loop mode, listening size, style, emphasis), then an
// eighth line naming the languages text is read in: Tesseract's codes joined by '+'
// ("deu+eng"). It is read when the window opens and written only by the Save command. Files
// saved before the listening size, the style, the emphasis or the languages existed have four
// to seven lines; the fields they lack keep their values (Original, Samples and Light parts,
// and the locale's languages, at the window's start).
#pragma once

#include <cstddef>
#include <string>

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
//
// When every number was read and `languages` is given, the next line is the languages: white
// space around it ignored, it must be one or more codes of letters, digits and '_' joined by
// '+'; anything else (or no such line) leaves `languages` as it was. Which of the codes are
// installed is for the caller to judge.
int ReadSettings(const char* text, size_t size, Preferences* preferences,
                 std::string* languages = nullptr);

// Reads the settings file `file_name` as ReadSettings does. A file that cannot be opened
// sets nothing: 0.
int ReadSettingsFile(const char* file_name, Preferences* preferences,
                     std::string* languages = nullptr);

// Writes `preferences` to `file_name`, one "%d\n" line per field, then `languages` on a line
// of its own when it is not empty. The lines go to a new file beside it that replaces the old
// one only once everything has been written and closed, so a failed save leaves the old file as
// it was. False on any failure.
bool WriteSettingsFile(const char* file_name, const Preferences& preferences,
                       const std::string& languages = "");
