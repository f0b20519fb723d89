// Saving the current picture's sound and the picture itself: what the viewer's Save sound as
// and Save picture as write, and what they say.
//
// The sound file holds exactly what sonigraf-render writes for the picture with the same
// preferences: both make the samples with MakePictureSound (sound/picture_sound.h) and write
// them with WriteWavFile (sound/wav.h). The picture is written as Sonigraf holds it (its
// orientation applied, transparency over white) as an 8-bit RGB PNG (image/png_save.h). Both go
// through a temporary file renamed into place, so a file is written whole or not at all.
#pragma once

#include <string>
#include <string_view>

// The file a save dialog offers: `name` (the picture's save name, current_save_name) with
// `ending` (".wav", ".png") in place of its own ending, in the folder of `last_path` (the path
// last chosen or dropped; the working folder when it has none).
std::string SuggestedPath(std::string_view last_path, std::string_view name,
                          std::string_view ending);
// The same for the sound: ".wav".
std::string SuggestedSoundPath(std::string_view last_path, std::string_view picture_name);

// Writes the sound of current_image, with current_preferences, to `path`. False when there is
// no picture or the file cannot be written; an older file at `path` is then as it was.
bool SaveSound(const std::string& path);

// Writes current_image as a PNG file to `path`. False as for SaveSound.
bool SavePicture(const std::string& path);

// "Saved gradient.wav": the file-name part of `path`.
std::string SavedText(std::string_view path);

// "Error saving sound <path>\n".
std::string SaveSoundErrorText(std::string_view path);
// "Error saving picture <path>\n".
std::string SavePictureErrorText(std::string_view path);
