// What is heard of a picture, in either style. In the samples style, the picture brought to the
// listening size, then its waveform; in the scan style, its scan (sound/scan.h).
//
// A 12-megapixel photograph at one sample a pixel lasts minutes; the listening size scales a
// picture larger than its box down to fit it (image/scale.h) before the waveform is made from
// it (sound/waveform.h), exactly as from any other picture. The scan fits the picture into its
// own box the same way. This is the one place where a picture and the preferences become
// samples: the viewer plays and saves what it makes and the render tool writes it, so all three
// are the same samples by construction.
//
// Rows flow one way: a loader's rows, or a picture's in memory, through the scaler when the
// size asks for it, into the waveform or the scan. The samples are left as the waveform writes
// them, with the offset that centres them: the mixer and the WAV writer add it as they read.
// The scan's samples are centred already (offset 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/buffer.h"
#include "image/image.h"
#include "image/row_source.h"
#include "image/scale.h"
#include "sound/preferences.h"

struct PictureSound {
  Buffer<uint16_t> samples;  // null when the memory could not be had
  size_t count = 0;
  int32_t offset = 0;  // added to each sample, centres it (WaveformBuilder::Offset)
  int32_t style = kStyleSamples;
  // The picture as heard. Samples style: width x height pixels at the listening size, a row
  // lasting `width` samples. Scan style: `width` columns of `height` rows, a column lasting
  // `column_length` samples.
  int32_t width = 0;
  int32_t height = 0;
  int32_t column_length = 0;
};

// The box a listening size fits pictures into; 0 x 0 for Original, and for any value that is
// no listening size, which are heard as Original.
PictureSize ListeningBox(int32_t listening_size);

// The size at which a width x height picture is heard at `listening_size`.
PictureSize HeardSize(int32_t width, int32_t height, int32_t listening_size);

// The sound of the picture whose rows `source` hands out, with the preferences' style and
// channel; in the samples style also the listening size and direction, in the scan style the
// emphasis and the sample rate (which sets how many samples a column lasts and the tones'
// steps). The loop mode,
// and in the samples style the rate, are how it is played, not what it is. Into `*sound`. `memory`
// is used for the samples when it holds exactly as many as are heard. False when a row fails;
// `*sound` is then empty.
bool MakePictureSound(RowSource& source, const Preferences& preferences, PictureSound* sound,
                      Buffer<uint16_t> memory = nullptr, size_t memory_count = 0);

// The same for a picture in memory, which is left as it is.
PictureSound MakePictureSound(const Image& image, const Preferences& preferences);
