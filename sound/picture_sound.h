// What is heard of a picture: the picture brought to the listening size, then its waveform.
//
// A 12-megapixel photograph at one sample a pixel lasts minutes; the listening size scales a
// picture larger than its box down to fit it (image/scale.h) before the waveform is made from
// it (sound/waveform.h), exactly as from any other picture. This is the one place where a
// picture and the preferences become samples: the viewer plays and saves what it makes and the
// render tool writes it, so all three are the same samples by construction.
#pragma once

#include <cstdint>

#include "image/image.h"
#include "image/scale.h"
#include "sound/preferences.h"
#include "sound/waveform.h"

struct PictureSound {
  SampleBlock block;  // block.samples is null when the memory could not be had
  // The picture as heard: a row lasts `width` samples.
  int32_t width = 0;
  int32_t height = 0;
};

// The box a listening size fits pictures into; 0 x 0 for Original, and for any value that is
// no listening size, which are heard as Original.
PictureSize ListeningBox(int32_t listening_size);

// The size at which a width x height picture is heard at `listening_size`.
PictureSize HeardSize(int32_t width, int32_t height, int32_t listening_size);

// The sound of `image` with the preferences' listening size, channel and direction (the rate
// and loop mode are how it is played, not what it is). The picture is left as it is.
PictureSound MakePictureSound(const Image& image, const Preferences& preferences);

// The same samples, for a caller with no further use for the picture: they are built over its
// own memory (or over that of its scaled copy, once it is gone), so no second picture-sized
// buffer is needed.
PictureSound MakePictureSoundInPlace(ImagePtr image, const Preferences& preferences);
