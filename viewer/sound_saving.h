// Saving the current picture's sound: what the viewer's Save sound as writes, and what it says.
//
// The file holds exactly what sonigraf-render writes for the picture with the same
// preferences: both make the samples with MakePictureSound (sound/picture_sound.h) and write
// them with WriteWavFile (sound/wav.h), through a temporary file renamed into place.
#pragma once

#include <string>
#include <string_view>

// The file the Save sound as dialog offers: the picture's name with ".wav" in place of its
// ending, in the folder of `last_path` (the path last chosen or dropped).
std::string SuggestedSoundPath(std::string_view last_path, std::string_view picture_name);

// Writes the sound of current_image, with current_preferences, to `path`. False when there is
// no picture or the file cannot be written; an older file at `path` is then as it was.
bool SaveSound(const std::string& path);

// "Saved gradient.wav": the file-name part of `path`.
std::string SavedText(std::string_view path);

// "Error saving sound <path>\n".
std::string SaveSoundErrorText(std::string_view path);
