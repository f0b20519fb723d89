// Benchmarks of the sound output, offline (no device is opened).
//
//   BM_WaveformOnly vs BM_SoundUpdate  rebuilding the sound of a 4000 x 3000 picture, against
//                                      the waveform alone; the difference is the copy into
//                                      the mixer's sample
//   BM_MixSecond/<frequency>           mixing one second of one voice; the time per iteration
//                                      is the mixer's cost per second of sound
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "sound/mixer.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "sound/waveform.h"

namespace {

void BM_WaveformOnly(benchmark::State& state) {
  const Image& image = BenchPicture();
  for (auto _ : state) {
    SampleBlock block =
        BuildWaveform(image, current_preferences.channel, current_preferences.direction);
    benchmark::DoNotOptimize(block.samples.get());
  }
}
BENCHMARK(BM_WaveformOnly)->Unit(benchmark::kMillisecond);

void BM_SoundUpdate(benchmark::State& state) {
  const Image& image = BenchPicture();
  for (auto _ : state) {
    SoundUpdate(&image);
    benchmark::DoNotOptimize(current_sample);
  }
  sample_free(current_sample);
  current_sample = nullptr;
}
BENCHMARK(BM_SoundUpdate)->Unit(benchmark::kMillisecond);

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

}  // namespace
