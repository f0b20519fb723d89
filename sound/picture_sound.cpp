/*
 * Turns a picture's rows into sound samples, by one of two routes that the style picks. A scan is
 * left whole to BuildScan; otherwise rows are pulled one at a time, through a scaler if the heard
 * size differs, and pushed into a builder that writes straight into the sample buffer. The result
 * is filled in only after the last row, so a failed row leaves it empty.
 */
#include "sound/picture_sound.h"

#include <iterator>
#include <utility>

#include "sound/scan.h"
#include "sound/waveform.h"

namespace {

// The box of each listening size, by its value.
constexpr PictureSize kListeningBoxes[] = {
    {0, 0},       // Original
    {320, 240},   // Small
    {640, 480},   // Medium
    {1280, 960},  // Large
};

}  // namespace

PictureSize ListeningBox(int32_t listening_size) {
  if (listening_size < 0 || listening_size >= int32_t(std::size(kListeningBoxes))) return {};
  return kListeningBoxes[listening_size];
}

PictureSize HeardSize(int32_t width, int32_t height, int32_t listening_size) {
  const PictureSize box = ListeningBox(listening_size);
  // A zero width stands for no box, so the picture keeps its own size.
  if (box.width == 0) return {width, height};
  return FitInside(width, height, box.width, box.height);
}

bool MakePictureSound(RowSource& source, const Preferences& preferences, PictureSound* sound,
                      Buffer<uint16_t> memory, size_t memory_count) {
  *sound = PictureSound{};
  if (preferences.style == kStyleScan) {
    ScanShape shape;
    Buffer<uint16_t> samples;
    if (!BuildScan(source, preferences.channel, preferences.emphasis, preferences.sample_rate,
                   &shape, &samples, std::move(memory), memory_count)) {
      return false;
    }
    // True with null samples means memory ran out; false is kept for rows that fail.
    if (!samples) return true;  // no memory: no samples
    sound->samples = std::move(samples);
    sound->count = shape.length();
    sound->style = kStyleScan;
    sound->width = shape.columns;
    sound->height = shape.rows;
    sound->column_length = shape.column_length;
    return true;
  }
  const PictureSize heard = HeardSize(source.width(), source.height(), preferences.listening_size);
  ScaledRows scaled(source, heard.width, heard.height);
  RowSource& rows = heard == PictureSize{source.width(), source.height()} ? source : scaled;

  const size_t count = size_t(heard.width) * size_t(heard.height);
  // The caller's buffer is reused only on an exact match: 320 x 240 heard needs 76800 values, and
  // a buffer of 76801 is passed over for a new one.
  Buffer<uint16_t> samples =
      memory && memory_count == count ? std::move(memory) : buffer_new<uint16_t>(count);
  Buffer<uint32_t> row = buffer_new<uint32_t>(size_t(heard.width));
  if (!samples || !row) return true;  // no memory: no samples
  WaveformBuilder builder(heard.width, heard.height, preferences.channel, preferences.direction,
                          samples.get());
  for (int32_t y = 0; y < heard.height; ++y) {
    const uint32_t* pixels = rows.NextRow(row.get());
    if (pixels == nullptr) return false;
    builder.AddRow(pixels);
  }
  sound->samples = std::move(samples);
  sound->count = count;
  // Asked for after the last row, since the mean is known only then.
  sound->offset = builder.Offset();
  sound->width = heard.width;
  sound->height = heard.height;
  return true;
}

PictureSound MakePictureSound(const Image& image, const Preferences& preferences) {
  ImageRows rows(image);
  PictureSound sound;
  // The result can be dropped: on failure `sound` is still empty.
  MakePictureSound(rows, preferences, &sound);
  return sound;
}
