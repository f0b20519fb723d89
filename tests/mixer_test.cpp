// The mixer's arithmetic, rendered offline: no device is opened in this binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sound/mixer.h"

namespace {

// Makes samples from signed values (the mixer's output scale) and frees them all at the end,
// which also stops every voice they play on.
class MixerTest : public ::testing::Test {
 protected:
  ~MixerTest() override {
    for (Sample* sample : samples_) sample_free(sample);
  }

  Sample* Make(const std::vector<int>& values, int frequency = kMixRate, int loop_mode = 1) {
    std::vector<uint16_t> data;
    for (int v : values) data.push_back(uint16_t(v + 32768));
    Sample* sample = sample_create(data.data(), data.size() * sizeof(uint16_t));
    EXPECT_NE(sample, nullptr);
    sample_set_defaults(sample, frequency);
    sample_set_loop_mode(sample, loop_mode);
    samples_.push_back(sample);
    return sample;
  }

  void Free(Sample* sample) {
    samples_.erase(std::find(samples_.begin(), samples_.end(), sample));
    sample_free(sample);
  }

  static std::vector<int> Render(size_t frames) {
    std::vector<int16_t> out(frames, 12345);
    mixer_render(out.data(), frames);
    return std::vector<int>(out.begin(), out.end());
  }

 private:
  std::vector<Sample*> samples_;
};

struct PlaybackCase {
  const char* name;
  std::vector<int> values;
  int frequency;
  int loop_mode;
  std::vector<int> expected;  // the first frames after the start
  bool playing_after;         // is the voice still playing after them?
};

TEST_F(MixerTest, LoopModesAndFrequencies) {
  const std::vector<int> abcd = {100, 200, 300, 400};
  const std::vector<PlaybackCase> cases = {
      {"once", abcd, 44100, 1, {100, 200, 300, 400, 0, 0}, false},
      {"forward", abcd, 44100, 2, {100, 200, 300, 400, 100, 200, 300, 400, 100}, true},
      {"ping-pong", abcd, 44100, 4, {100, 200, 300, 400, 300, 200, 100, 200, 300, 400, 300}, true},
      {"ping-pong of two", {-7, 9}, 44100, 4, {-7, 9, -7, 9, -7}, true},
      {"ping-pong of one", {-7}, 44100, 4, {-7, -7, -7}, true},
      // Half speed: every second frame lies halfway, across the loop's seam too.
      {"forward 22050", {0, 100, 1000}, 22050, 2, {0, 50, 100, 550, 1000, 500, 0, 50}, true},
      {"ping-pong 22050",
       {0, 100, 1000},
       22050,
       4,
       {0, 50, 100, 550, 1000, 550, 100, 50, 0, 50},
       true},
      // Quarter speed; once holds its last value for its whole duration, then ends.
      {"once 11025",
       {0, 400, -400},
       11025,
       1,
       {0, 100, 200, 300, 400, 200, 0, -200, -400, -400, -400, -400, 0},
       false},
      // Values that do not divide evenly round down.
      {"rounding 11025", {0, 3, -3}, 11025, 2, {0, 0, 1, 2, 3, 1, 0, -2, -3, -3, -2, -1, 0}, true},
  };
  for (const PlaybackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VoiceHandle voice = voice_play(Make(c.values, c.frequency, c.loop_mode));
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(Render(c.expected.size()), c.expected);
    EXPECT_EQ(voice_is_playing(voice), c.playing_after);
    voice_stop(voice);
  }
}

TEST_F(MixerTest, FullRateIsTheInputBitForBit) {
  std::vector<int> values = {-32768, 32767, 0, -1, 1};
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) values.push_back(int(random() % 65536) - 32768);
  voice_play(Make(values));
  EXPECT_EQ(Render(values.size()), values);
  EXPECT_EQ(Render(3), (std::vector<int>{0, 0, 0}));
}

TEST_F(MixerTest, SampleIsACopyOfWholeSamples) {
  std::vector<uint16_t> data = {32768 + 5, 32768 + 6, 0xFFFF};
  // Five bytes: two whole samples, the odd byte dropped.
  Sample* sample = sample_create(data.data(), 5);
  ASSERT_NE(sample, nullptr);
  data[0] = data[1] = 0;
  EXPECT_EQ(sample_length(sample), 2u);
  EXPECT_EQ(sample_frequency(sample), kMixRate);
  EXPECT_EQ(sample_loop_mode(sample), 1);
  voice_play(sample);
  EXPECT_EQ(Render(3), (std::vector<int>{5, 6, 0}));
  sample_free(sample);

  EXPECT_EQ(sample_create(data.data(), 0), nullptr);
  EXPECT_EQ(sample_create(data.data(), 1), nullptr);
  EXPECT_EQ(sample_create(nullptr, 0), nullptr);
}

TEST_F(MixerTest, OutOfRangeSettingsAreIgnored) {
  Sample* sample = Make({1}, 22050, 4);
  for (int frequency : {0, -44100, kMaxFrequency + 1}) sample_set_defaults(sample, frequency);
  for (int loop_mode : {0, 3, 8, -1}) sample_set_loop_mode(sample, loop_mode);
  EXPECT_EQ(sample_frequency(sample), 22050);
  EXPECT_EQ(sample_loop_mode(sample), 4);
}

TEST_F(MixerTest, NullSamplesAndDeadHandlesAreIgnored) {
  sample_set_defaults(nullptr, 22050);
  sample_set_loop_mode(nullptr, 2);
  sample_free(nullptr);
  EXPECT_EQ(voice_play(nullptr), 0u);
  EXPECT_EQ(sample_length(nullptr), 0u);
  EXPECT_EQ(sample_frequency(nullptr), 0);

  // A once-only voice that has ended, its slot started again by another sample: the old handle
  // names nothing, and stopping it leaves the new playing alone.
  const VoiceHandle ended = voice_play(Make({1}));
  Render(2);
  const VoiceHandle loop = voice_play(Make({500}, kMixRate, 2));
  ASSERT_NE(loop, 0u);
  EXPECT_NE(loop, ended);
  for (VoiceHandle stale : {ended, VoiceHandle{0}, loop + 1, loop ^ (1u << 20), ~0u}) {
    EXPECT_FALSE(voice_is_playing(stale)) << stale;
    voice_stop(stale);
  }
  EXPECT_TRUE(voice_is_playing(loop));
  EXPECT_EQ(Render(2), (std::vector<int>{500, 500}));
}

TEST_F(MixerTest, StopAndFreeSilenceOnlyTheirVoices) {
  Sample* a = Make({1000}, kMixRate, 2);
  Sample* b = Make({20}, kMixRate, 2);
  const VoiceHandle a1 = voice_play(a), a2 = voice_play(a), b1 = voice_play(b);
  EXPECT_EQ(Render(2), (std::vector<int>{2020, 2020}));

  voice_stop(a1);
  EXPECT_FALSE(voice_is_playing(a1));
  EXPECT_EQ(Render(2), (std::vector<int>{1020, 1020}));

  // Freeing a sample while it plays stops its voices; the memory is gone, yet the mixer
  // never reads it again (a sanitizer build would see it).
  std::vector<uint16_t> loud(100000, 40000);
  Sample* c = sample_create(loud.data(), loud.size() * 2);
  const VoiceHandle c1 = voice_play(c);
  Render(10);
  sample_free(c);
  EXPECT_FALSE(voice_is_playing(c1));
  EXPECT_EQ(Render(2), (std::vector<int>{1020, 1020}));

  Free(a);
  EXPECT_FALSE(voice_is_playing(a2));
  EXPECT_TRUE(voice_is_playing(b1));
  EXPECT_EQ(Render(2), (std::vector<int>{20, 20}));
}

TEST_F(MixerTest, VoicesSumAndClamp) {
  struct Case {
    std::vector<int> voices;
    int expected;
  };
  const std::vector<Case> cases = {
      {{1000, -300}, 700},
      {{20000, 20000}, 32767},
      {{-20000, -20000}, -32768},
      {{32767, 32767, -32768}, 32766},  // clamped only once, after the sum
  };
  for (const Case& c : cases) {
    std::vector<VoiceHandle> playing;
    for (int v : c.voices) playing.push_back(voice_play(Make({v}, kMixRate, 2)));
    EXPECT_EQ(Render(1), std::vector<int>{c.expected});
    for (VoiceHandle voice : playing) voice_stop(voice);
  }
}

TEST_F(MixerTest, AllVoicesBusyStartsNothing) {
  Sample* tone = Make({100}, kMixRate, 2);
  std::vector<VoiceHandle> playing;
  for (int i = 0; i < kVoiceCount; ++i) playing.push_back(voice_play(tone));
  for (VoiceHandle voice : playing) EXPECT_NE(voice, 0u);
  EXPECT_EQ(voice_play(Make({1}, kMixRate, 2)), 0u);
  for (VoiceHandle voice : playing) EXPECT_TRUE(voice_is_playing(voice));
  EXPECT_EQ(Render(1), std::vector<int>{100 * kVoiceCount});

  voice_stop(playing[17]);
  const VoiceHandle again = voice_play(tone);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, playing[17]);
  EXPECT_EQ(Render(1), std::vector<int>{100 * kVoiceCount});
}

TEST_F(MixerTest, PauseHoldsThePlaceAndResumeGoesOnSampleExact) {
  // Half speed, so the voice is paused between two samples and must go on from that fraction.
  std::vector<int> values;
  for (int i = 0; i < 40; ++i) values.push_back(i * i * 7 - 3000);
  voice_play(Make(values, 22050, 4));
  const std::vector<int> reference = Render(150);
  mixer_close();  // ends the reference voice

  const VoiceHandle voice = voice_play(Make(values, 22050, 4));
  std::vector<int> heard = Render(61);
  voice_set_paused(voice, true);
  EXPECT_TRUE(voice_is_paused(voice));
  EXPECT_TRUE(voice_is_playing(voice));
  size_t before = 0, during = 0;
  ASSERT_TRUE(voice_get_position(voice, &before));
  EXPECT_EQ(Render(500), std::vector<int>(500, 0));
  ASSERT_TRUE(voice_get_position(voice, &during));
  EXPECT_EQ(during, before);
  voice_set_paused(voice, false);
  EXPECT_FALSE(voice_is_paused(voice));
  const std::vector<int> rest = Render(89);
  heard.insert(heard.end(), rest.begin(), rest.end());
  EXPECT_EQ(heard, reference);

  // A new playing starts unpaused; stale handles are never paused and have no position.
  voice_set_paused(voice, true);
  voice_stop(voice);
  EXPECT_FALSE(voice_is_paused(voice));
  EXPECT_FALSE(voice_get_position(voice, &during));
  voice_set_paused(voice, false);
  voice_set_position(voice, 3);
  const VoiceHandle again = voice_play(Make({5, 6}));
  EXPECT_FALSE(voice_is_paused(again));
  EXPECT_EQ(Render(2), (std::vector<int>{5, 6}));
}

TEST_F(MixerTest, MovingLandsOnTheSampleAndKeepsTheWay) {
  const std::vector<int> ramp = {100, 200, 300, 400, 500};
  struct Case {
    const char* name;
    int loop_mode;
    size_t frames_before;  // rendered before the move
    size_t position_before;
    size_t move_to;
    std::vector<int> after;  // the frames after the move
    bool playing_after;
  };
  const std::vector<Case> cases = {
      {"once", 1, 1, 1, 3, {400, 500, 0}, false},
      {"once past the end", 1, 0, 0, 99, {500, 0}, false},
      {"once back to the start", 1, 4, 4, 0, {100, 200, 300, 400, 500, 0}, false},
      {"forward loop", 2, 6, 1, 4, {500, 100, 200}, true},
      {"ping-pong running on", 4, 2, 2, 3, {400, 500, 400, 300}, true},
      {"ping-pong running back", 4, 6, 2, 3, {400, 300, 200, 100, 200}, true},
      {"ping-pong back to the top", 4, 6, 2, 4, {500, 400, 300}, true},
      {"ping-pong back to the bottom", 4, 6, 2, 0, {100, 200, 300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VoiceHandle voice = voice_play(Make(ramp, kMixRate, c.loop_mode));
    Render(c.frames_before);
    size_t at = 1234;
    ASSERT_TRUE(voice_get_position(voice, &at));
    EXPECT_EQ(at, c.position_before);
    voice_set_position(voice, c.move_to);
    ASSERT_TRUE(voice_get_position(voice, &at));
    EXPECT_EQ(at, std::min<size_t>(c.move_to, ramp.size() - 1));
    EXPECT_EQ(Render(c.after.size()), c.after);
    EXPECT_EQ(voice_is_playing(voice), c.playing_after);
    voice_stop(voice);
  }

  // A paused voice moves and stays paused.
  const VoiceHandle voice = voice_play(Make(ramp, kMixRate, 2));
  voice_set_paused(voice, true);
  voice_set_position(voice, 2);
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));
  voice_set_paused(voice, false);
  EXPECT_EQ(Render(2), (std::vector<int>{300, 400}));
}

// A sample that takes over uncentred values and their offset sounds exactly as a copy of the
// centred values would, interpolation included; releasing it hands the values back.
TEST_F(MixerTest, AnAdoptedSampleSoundsAsItsCentredCopy) {
  const std::vector<int> centred = {-3000, 250, 7, 31000, -14000};
  const int32_t offset = 32768 - 15000;
  Buffer<uint16_t> values = buffer_new<uint16_t>(centred.size());
  for (size_t i = 0; i < centred.size(); ++i) values[i] = uint16_t(centred[i] + 32768 - offset);
  uint16_t* const memory = values.get();
  Sample* adopted = sample_adopt(std::move(values), centred.size(), offset);
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(sample_length(adopted), centred.size());
  for (int loop_mode : {1, 4}) {
    sample_set_defaults(adopted, 22050);
    sample_set_loop_mode(adopted, loop_mode);
    const VoiceHandle voice = voice_play(Make(centred, 22050, loop_mode));
    const std::vector<int> copy = Render(24);
    voice_stop(voice);
    voice_play(adopted);
    EXPECT_EQ(Render(24), copy) << "loop mode " << loop_mode;
  }
  size_t length = 0;
  const Buffer<uint16_t> back = sample_release(adopted, &length);
  EXPECT_EQ(back.get(), memory);
  EXPECT_EQ(length, centred.size());
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));  // its voice went with it
  EXPECT_EQ(sample_release(nullptr, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(sample_adopt(nullptr, 3, 0), nullptr);
}

TEST_F(MixerTest, CloseWithoutADeviceStopsEveryVoice) {
  const VoiceHandle voice = voice_play(Make({100}, kMixRate, 2));
  EXPECT_EQ(mixer_buffer_frames(), 0);
  mixer_close();
  EXPECT_FALSE(voice_is_playing(voice));
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));
}

}  // namespace
