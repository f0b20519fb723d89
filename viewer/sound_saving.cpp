/*
 * Makes the current picture's sound anew from the shared picture and preferences for each save,
 * and words the name offered and the messages.
 */
#include "viewer/sound_saving.h"

#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/wav.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

std::string SuggestedSoundPath(std::string_view last_path, std::string_view picture_name) {
  // With "/a/b.png" and the name part "b.png", 8 - 5 = 3 bytes stay: "/a/".
  std::string path(last_path.substr(0, last_path.size() - FileNamePart(last_path).size()));
  // The ending starts at the name's last dot; a name that starts with its only dot has none.
  const size_t dot = picture_name.rfind('.');
  // "scan.v2.png" gives "scan.v2"; ".png" and a name without a dot are kept whole.
  path += picture_name.substr(0, dot == 0 ? std::string_view::npos : dot);
  path += ".wav";
  return path;
}

bool SaveSound(const std::string& path) {
  if (current_image == nullptr) return false;
  const PictureSound sound = MakePictureSound(*current_image, current_preferences);
  return WriteWavFile(path.c_str(), sound.samples.get(), sound.count, sound.offset,
                      uint32_t(current_preferences.sample_rate));
}

std::string SavedText(std::string_view path) {
  return "Saved " + std::string(FileNamePart(path));
}

std::string SaveSoundErrorText(std::string_view path) {
  std::string text = "Error saving sound ";
  text += path;
  text += '\n';
  return text;
}
