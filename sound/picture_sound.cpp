#include "sound/picture_sound.h"

#include <iterator>
#include <utility>

namespace {

// The box of each listening size, by its value.
constexpr PictureSize kListeningBoxes[] = {
    {0, 0},       // Original
    {320, 240},   // Small
    {640, 480},   // Medium
    {1280, 960},  // Large
};

// The sound of a picture that is ours to use up: its samples go over its own memory.
PictureSound SoundOfOwnPicture(ImagePtr image, const Preferences& preferences) {
  PictureSound sound;
  if (image == nullptr) return sound;  // no memory for the scaled picture
  sound.width = image->width;
  sound.height = image->height;
  sound.block = BuildWaveformInPlace(std::move(image), preferences.channel, preferences.direction);
  return sound;
}

}  // namespace

PictureSize ListeningBox(int32_t listening_size) {
  if (listening_size < 0 || listening_size >= int32_t(std::size(kListeningBoxes))) return {};
  return kListeningBoxes[listening_size];
}

PictureSize HeardSize(int32_t width, int32_t height, int32_t listening_size) {
  const PictureSize box = ListeningBox(listening_size);
  if (box.width == 0) return {width, height};
  return FitInside(width, height, box.width, box.height);
}

PictureSound MakePictureSound(const Image& image, const Preferences& preferences) {
  const PictureSize heard = HeardSize(image.width, image.height, preferences.listening_size);
  if (heard != PictureSize{image.width, image.height}) {
    return SoundOfOwnPicture(ScaleImage(image, heard), preferences);
  }
  PictureSound sound;
  sound.width = image.width;
  sound.height = image.height;
  sound.block = BuildWaveform(image, preferences.channel, preferences.direction);
  return sound;
}

PictureSound MakePictureSoundInPlace(ImagePtr image, const Preferences& preferences) {
  const PictureSize heard = HeardSize(image->width, image->height, preferences.listening_size);
  if (heard != PictureSize{image->width, image->height}) {
    // The scaled copy is made before the picture goes; the picture is freed with `image`.
    image = ScaleImage(*image, heard);
  }
  return SoundOfOwnPicture(std::move(image), preferences);
}
