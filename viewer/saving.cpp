/*
 * Suggests file names for saving, writes the current picture or its sound, and words the outcome.
 * Both writers work from the current_* globals at the moment of the call and report failure only
 * by returning false.
 */
#include "viewer/saving.h"

#include "image/png_save.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/wav.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

std::string SuggestedPath(std::string_view last_path, std::string_view name,
                          std::string_view ending) {
  std::string path(last_path.substr(0, last_path.size() - FileNamePart(last_path).size()));
  // The ending starts at the name's last dot; a name that starts with its only dot has none.
  const size_t dot = name.rfind('.');
  // "a.b.png" with ".wav" becomes "a.b.wav". Without a dot, rfind gives npos, which as a length
  // also keeps the whole name.
  path += name.substr(0, dot == 0 ? std::string_view::npos : dot);
  path += ending;
  return path;
}

std::string SuggestedSoundPath(std::string_view last_path, std::string_view picture_name) {
  return SuggestedPath(last_path, picture_name, ".wav");
}

bool SaveSound(const std::string& path) {
  if (current_image == nullptr) return false;
  // The samples are made afresh from the picture, so saving does not depend on the sound being
  // played.
  const PictureSound sound = MakePictureSound(*current_image, current_preferences);
  return WriteWavFile(path.c_str(), sound.samples.get(), sound.count, sound.offset,
                      uint32_t(current_preferences.sample_rate));
}

bool SavePicture(const std::string& path) {
  // The null test must stay first, as it guards the dereference.
  return current_image != nullptr && SavePng(*current_image, path.c_str());
}

std::string SavedText(std::string_view path) {
  return "Saved " + std::string(FileNamePart(path));
}

namespace {

std::string SaveErrorText(std::string_view what, std::string_view path) {
  std::string text = "Error saving ";
  text += what;
  text += ' ';
  text += path;
  text += '\n';
  return text;
}

}  // namespace

std::string SaveSoundErrorText(std::string_view path) {
  return SaveErrorText("sound", path);
}

std::string SavePictureErrorText(std::string_view path) {
  return SaveErrorText("picture", path);
}
