// Benchmarks of the sound output, offline (no device is opened).
//
//   BM_SoundRebuild                    the viewer's rebuild of a 4000 x 3000 picture's sound
//                                      after a change of channel or direction (aim: 8 ms)
//   BM_OpenToReady                     the viewer's opening of the 4000 x 3000 JPEG until its
//                                      sound is ready: the load and the rebuild; compare it
//                                      with djpeg's time in bench/compare.sh
//   BM_MixSecond/<frequency>           mixing one second of one voice; the time per iteration
//                                      is the mixer's cost per second of sound
//   BM_Scan/<width>                    the widest scan's samples from its amplitudes: 176 columns
//                                      of 64 rows at 44100, 121,264 samples (aim: 10 ms), at
//                                      each vector width (0 plain, 1 AVX2)
//   BM_ScanOfThePicture/<emphasis>     the scan sound of the 4000 x 3000 picture in memory:
//                                      scaling it to 85 x 64, then the samples, with each
//                                      emphasis (0 light parts, 1 dark parts, 2 outlines)
//   BM_Emphasis/<emphasis>             the widest scan's grid (176 x 64) given an emphasis
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "image/image_load.h"
#include "sound/mixer.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/scan.h"
#include "sound/sound.h"
#include "sound/waveform.h"

namespace {

void BM_SoundRebuild(benchmark::State& state) {
  const Image& image = BenchPicture();
  SoundUpdate(&image);
  int32_t change = 0;
  for (auto _ : state) {
    // Each rebuild takes another channel and direction, as a listener's choices would.
    current_preferences.channel = change % 4;
    current_preferences.direction = (change / 4) % 2;
    ++change;
    SoundUpdate(&image);
    benchmark::DoNotOptimize(current_sample);
  }
  current_preferences = Preferences{};
  SoundUpdate(nullptr);
}
BENCHMARK(BM_SoundRebuild)->Unit(benchmark::kMillisecond);

void BM_OpenToReady(benchmark::State& state) {
  const std::string& path = BenchFile(".jpg", BenchJpegBytes());
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    SoundUpdate(image.get());
    benchmark::DoNotOptimize(current_sample);
  }
  SoundUpdate(nullptr);
}
BENCHMARK(BM_OpenToReady)->Unit(benchmark::kMillisecond);

void BM_MixSecond(benchmark::State& state) {
  std::vector<uint16_t> noise(kMixRate);
  std::mt19937 random(3);
  for (uint16_t& s : noise) s = uint16_t(random());
  Sample* sample = sample_create(noise.data(), noise.size() * sizeof(uint16_t));
  sample_set_defaults(sample, int(state.range(0)));
  sample_set_loop_mode(sample, kLoopNormal);
  const VoiceHandle voice = voice_play(sample);
  std::vector<int16_t> out(kMixRate);
  for (auto _ : state) {
    mixer_render(out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (!voice_is_playing(voice)) state.SkipWithError("the voice stopped");
  sample_free(sample);
}
BENCHMARK(BM_MixSecond)
    ->ArgName("frequency")
    ->Arg(44100)
    ->Arg(22050)
    ->Unit(benchmark::kMicrosecond);

// Random amplitudes for the widest scan's grid, from black to white's luminance (31518 / 30600).
std::vector<double> WidestGrid(const ScanShape& shape, uint32_t seed) {
  std::vector<double> amplitudes(size_t(shape.columns) * size_t(shape.rows));
  std::mt19937 random(seed);
  for (double& a : amplitudes) a = double(random() % 31519) / 30600;
  return amplitudes;
}

void BM_Scan(benchmark::State& state) {
  const VectorWidth width = state.range(0) == 0 ? VectorWidth::kPlain : VectorWidth::kAvx2;
  if (UseVectorWidth(width) != width) {
    state.SkipWithError("not on this processor");
    return;
  }
  const ScanShape shape = ScanShapeFor(kScanColumns, kScanRows, 44100);
  const std::vector<double> amplitudes = WidestGrid(shape, 5);
  std::vector<uint16_t> out(shape.length());
  for (auto _ : state) {
    SynthesizeScan(amplitudes.data(), shape, 44100, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  UseVectorWidth(VectorWidth::kAvx512);
}
BENCHMARK(BM_Scan)->ArgName("width")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScanOfThePicture(benchmark::State& state) {
  const Image& image = BenchPicture();
  Preferences preferences;
  preferences.style = kStyleScan;
  preferences.emphasis = int32_t(state.range(0));
  for (auto _ : state) {
    PictureSound sound = MakePictureSound(image, preferences);
    benchmark::DoNotOptimize(sound.samples.get());
  }
}
BENCHMARK(BM_ScanOfThePicture)
    ->ArgName("emphasis")
    ->Arg(kEmphasisLight)
    ->Arg(kEmphasisDark)
    ->Arg(kEmphasisOutlines)
    ->Unit(benchmark::kMillisecond);

void BM_Emphasis(benchmark::State& state) {
  const ScanShape shape = ScanShapeFor(kScanColumns, kScanRows, 44100);
  const std::vector<double> amplitudes = WidestGrid(shape, 6);
  std::vector<double> grid(amplitudes.size());
  for (auto _ : state) {
    grid = amplitudes;
    EmphasizeScan(grid.data(), shape, int32_t(state.range(0)));
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_Emphasis)
    ->ArgName("emphasis")
    ->Arg(kEmphasisLight)
    ->Arg(kEmphasisDark)
    ->Arg(kEmphasisOutlines)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
