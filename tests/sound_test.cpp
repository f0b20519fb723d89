// The sound operations, offline through the mixer's renderer and end to end through SDL's
// disk audio driver, which writes the device's frames to a file: no sound card is needed.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "image/scale.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "sound/tone.h"
#include "sound/waveform.h"
#include "tests/support/test_support.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    current_preferences = Preferences();
    current_voice = 0;
  }
  void TearDown() override {
    SoundClose();
    current_voice = 0;
  }

  static std::vector<int> Render(size_t frames) {
    std::vector<int16_t> out(frames);
    mixer_render(out.data(), frames);
    return std::vector<int>(out.begin(), out.end());
  }

  // The picture's samples as the device should give them: signed, 0 the zero line.
  static std::vector<int> Expected(const Image& image) {
    const SampleBlock block =
        BuildWaveform(image, current_preferences.channel, current_preferences.direction);
    std::vector<int> frames;
    for (size_t k = 0; k < block.count; ++k) frames.push_back(int(block.samples[k]) - 32768);
    return frames;
  }
};

TEST_F(SoundTest, UpdateBuildsTheSampleFromThePreferences) {
  ImagePtr image = NoiseImage(7, 5, 3);
  const std::vector<Preferences> cases = {
      {44100, kLuminance, kAlternate, kLoopOff},
      {44100, kRed, kNormal, kLoopOff},
      {22050, kGreen, kAlternate, kLoopNormal},
      {11025, kBlue, kNormal, kLoopPingPong},
  };
  for (const Preferences& preferences : cases) {
    SCOPED_TRACE(testing::Message() << preferences.sample_rate << " " << preferences.channel);
    current_preferences = preferences;
    const VoiceHandle voice = current_voice;
    SoundUpdate(image.get());
    ASSERT_NE(current_sample, nullptr);
    EXPECT_EQ(sample_length(current_sample), 35u);
    EXPECT_EQ(sample_frequency(current_sample), preferences.sample_rate);
    EXPECT_EQ(sample_loop_mode(current_sample), preferences.loop_mode);
    // Nothing starts on an update.
    EXPECT_EQ(Render(1), std::vector<int>{0});
    EXPECT_EQ(current_voice, voice);
    if (preferences.sample_rate == 44100) {
      SoundPlay();
      EXPECT_EQ(Render(35), Expected(*image));
      EXPECT_EQ(Render(1), std::vector<int>{0});
    }
  }
}

TEST_F(SoundTest, PlayRestartsAndNeverDoubles) {
  ImagePtr image = NoiseImage(6, 4, 9);
  const std::vector<int> expected = Expected(*image);
  SoundUpdate(image.get());
  SoundPlay();
  const VoiceHandle first = current_voice;
  EXPECT_NE(first, 0u);
  Render(10);
  SoundPlay();
  EXPECT_NE(current_voice, first);
  EXPECT_FALSE(voice_is_playing(first));
  EXPECT_EQ(Render(expected.size()), expected);
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));
}

TEST_F(SoundTest, StopSilencesAndARebuildPlaysAtTheNewRate) {
  ImagePtr image = NoiseImage(6, 4, 1);
  current_preferences.loop_mode = kLoopNormal;
  SoundUpdate(image.get());
  SoundPlay();
  Render(5);
  SoundStop();
  EXPECT_FALSE(voice_is_playing(current_voice));
  EXPECT_EQ(Render(3), (std::vector<int>{0, 0, 0}));

  // Changing the rate while it plays rebuilds the sample; its old voice goes with it and the
  // handle stays as it was until the next Play, which plays at the new rate.
  SoundPlay();
  const VoiceHandle playing = current_voice;
  current_preferences.sample_rate = 22050;
  SoundUpdate(image.get());
  EXPECT_EQ(current_voice, playing);
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));
  SoundPlay();
  const std::vector<int> expected = Expected(*image);
  const std::vector<int> frames = Render(2 * expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(frames[2 * k], expected[k]) << k;
}

TEST_F(SoundTest, FailedUpdateLeavesNoSample) {
  ImagePtr picture = NoiseImage(3, 3, 2);
  ImagePtr empty = image_create(0, 4);
  ASSERT_NE(empty, nullptr);
  for (const Image* failing : std::vector<const Image*>{nullptr, empty.get()}) {
    current_preferences.loop_mode = kLoopNormal;
    SoundUpdate(picture.get());
    SoundPlay();
    const VoiceHandle playing = current_voice;
    SoundUpdate(failing);
    EXPECT_EQ(current_sample, nullptr);
    // Play now only stops; the handle names nothing and nothing sounds.
    SoundPlay();
    SoundStop();
    EXPECT_EQ(current_voice, playing);
    EXPECT_FALSE(voice_is_playing(current_voice));
    EXPECT_EQ(Render(3), (std::vector<int>{0, 0, 0}));
  }
}

TEST_F(SoundTest, PlayAndStopWithNoPictureDoNothing) {
  SoundPlay();
  SoundStop();
  SoundPlay();
  EXPECT_EQ(current_sample, nullptr);
  EXPECT_EQ(current_voice, 0u);
  EXPECT_EQ(Render(2), (std::vector<int>{0, 0}));
}

TEST_F(SoundTest, ListeningFollowsPlayPauseMovesAndTheEnd) {
  EXPECT_EQ(SoundWhere().state, SoundState::kNoSound);
  EXPECT_FALSE(SoundPause());
  EXPECT_FALSE(SoundMove(1));

  ImagePtr image = NoiseImage(10, 4, 5);  // 40 samples; a tenth is 4
  const std::vector<int> sound = Expected(*image);
  current_preferences.sample_rate = 22050;
  SoundUpdate(image.get());
  SoundPlace place = SoundWhere();
  EXPECT_EQ(place.state, SoundState::kStopped);
  EXPECT_EQ(place.length, 40u);
  EXPECT_EQ(place.rate, 22050);
  EXPECT_EQ(place.width, 10);
  EXPECT_EQ(place.height, 4);
  EXPECT_FALSE(SoundResume());

  current_preferences.sample_rate = 44100;
  SoundUpdate(image.get());
  SoundPlay();
  Render(13);
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  EXPECT_EQ(SoundWhere().position, 13u);
  EXPECT_FALSE(SoundResume());
  EXPECT_TRUE(SoundPause());
  EXPECT_FALSE(SoundPause());
  EXPECT_EQ(Render(5), std::vector<int>(5, 0));
  EXPECT_EQ(SoundWhere().state, SoundState::kPaused);
  EXPECT_EQ(SoundWhere().position, 13u);

  // Moves work while paused, and stay within the sound.
  EXPECT_TRUE(SoundMove(1));
  EXPECT_EQ(SoundWhere().position, 17u);
  EXPECT_TRUE(SoundMove(-10));
  EXPECT_EQ(SoundWhere().position, 0u);
  EXPECT_TRUE(SoundMove(-1));
  EXPECT_EQ(SoundWhere().position, 0u);
  EXPECT_TRUE(SoundMove(12));
  EXPECT_EQ(SoundWhere().position, 39u);
  EXPECT_TRUE(SoundMove(-2));
  EXPECT_EQ(SoundWhere().state, SoundState::kPaused);
  EXPECT_TRUE(SoundResume());
  EXPECT_EQ(Render(9), std::vector<int>(sound.begin() + 31, sound.end()));
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);  // played to its end
  EXPECT_FALSE(SoundMove(1));

  // Play restarts unpaused; a rebuild while paused leaves a stopped sound.
  SoundPlay();
  SoundPause();
  SoundPlay();
  EXPECT_EQ(SoundWhere().state, SoundState::kPlaying);
  EXPECT_EQ(Render(3), std::vector<int>(sound.begin(), sound.begin() + 3));
  SoundPause();
  SoundUpdate(image.get());
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);
  EXPECT_FALSE(SoundResume());
  SoundUpdate(nullptr);
  EXPECT_EQ(SoundWhere().state, SoundState::kNoSound);
  EXPECT_EQ(SoundWhere().width, 0);
}

// The sound is made from the picture at the listening size, and the listening place counts
// the rows of what is heard; the picture itself is left as it was.
TEST_F(SoundTest, UpdateHearsThePictureAtTheListeningSize) {
  ImagePtr image = NoiseImage(700, 500, 4);
  const std::vector<uint32_t> pixels(image->pixels.get(), image->pixels.get() + 350000);
  current_preferences.listening_size = kSizeSmall;
  SoundUpdate(image.get());
  const SoundPlace place = SoundWhere();
  EXPECT_EQ(place.width, 320);
  EXPECT_EQ(place.height, 229);  // 500 * 320 / 700 = 228.6
  EXPECT_EQ(place.length, 320u * 229u);
  SoundPlay();
  EXPECT_EQ(Render(320 * 229), Expected(*ScaleImage(*image, {320, 229})));
  EXPECT_EQ(std::vector<uint32_t>(image->pixels.get(), image->pixels.get() + 350000), pixels);

  current_preferences.listening_size = kSizeOriginal;
  SoundUpdate(image.get());
  EXPECT_EQ(SoundWhere().height, 500);
  EXPECT_EQ(SoundWhere().length, 350000u);
}

TEST_F(SoundTest, PlayFromStartsAtTheSampleAsked) {
  ImagePtr image = NoiseImage(10, 4, 6);
  const std::vector<int> sound = Expected(*image);
  SoundUpdate(image.get());
  SoundPlayFrom(30);
  EXPECT_EQ(SoundWhere().position, 30u);
  EXPECT_EQ(Render(10), std::vector<int>(sound.begin() + 30, sound.end()));
  SoundPlayFrom(1000);  // past the end: the last sample
  EXPECT_EQ(Render(1), std::vector<int>{sound.back()});
  EXPECT_EQ(SoundWhere().state, SoundState::kStopped);
}

namespace {

// The frequency with the most power in `frames`, in Hz steps of 1 (Goertzel).
double Peak(const std::vector<int>& frames, double from, double to) {
  double best = from, best_power = -1;
  for (double f = from; f <= to; f += 1) {
    const double coefficient = 2 * std::cos(2 * M_PI * f / kMixRate);
    double s1 = 0, s2 = 0;
    for (int frame : frames) {
      const double s0 = frame + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > best_power) best = f, best_power = power;
  }
  return best;
}

}  // namespace

// The exploring tone: its pitch from the colour's luminance, 80 ms with 5 ms fades, over the
// picture's sound without stopping or moving it.
TEST_F(SoundTest, TheToneTellsBrightnessOverThePicturesSound) {
  EXPECT_DOUBLE_EQ(ToneFrequency(Rgb(0, 0, 0)), 110.0);
  EXPECT_DOUBLE_EQ(ToneFrequency(Rgb(255, 255, 255)), 3520.0);  // v above 30600 is held at 255

  for (const uint32_t colour : {Rgb(0, 0, 0), Rgb(40, 90, 200), Rgb(255, 255, 255)}) {
    const double f = ToneFrequency(colour);
    SoundTone(f);
    const std::vector<int> tone = Render(kToneLength + 10);
    EXPECT_NEAR(Peak(std::vector<int>(tone.begin(), tone.begin() + kToneLength), f - 20, f + 20), f,
                1.5);
    // It fades in and out over 5 ms, and is silent after its 80 ms.
    int loudest = 0;
    for (size_t n = 0; n < kToneLength; ++n) {
      const double envelope =
          std::min({1.0, double(n) / kToneFade, double(kToneLength - 1 - n) / kToneFade});
      ASSERT_LE(std::abs(tone[n]), 8192 * envelope + 1) << n;
      loudest = std::max(loudest, std::abs(tone[n]));
    }
    EXPECT_GT(loudest, 8000);
    EXPECT_EQ(tone[0], 0);
    EXPECT_EQ(std::vector<int>(tone.begin() + kToneLength, tone.end()), std::vector<int>(10, 0));
  }

  // Over a playing picture: the picture goes on where it was, and the two are heard together.
  ImagePtr image = NoiseImage(200, 100, 7);
  const std::vector<int> sound = Expected(*image);
  SoundUpdate(image.get());
  SoundPlay();
  Render(500);
  const VoiceHandle voice = current_voice;
  SoundTone(440);
  const std::vector<uint16_t> tone = MakeTone(440);
  const std::vector<int> heard = Render(1000);
  EXPECT_EQ(current_voice, voice);
  for (size_t n = 0; n < heard.size(); ++n)
    ASSERT_EQ(heard[n], sound[500 + n] + int(tone[n]) - 32768) << n;
  EXPECT_EQ(SoundWhere().position, 1500u);
  // A new tone cuts the one sounding.
  SoundTone(880);
  SoundStop();
  const std::vector<uint16_t> second = MakeTone(880);
  const std::vector<int> alone = Render(100);
  for (size_t n = 0; n < alone.size(); ++n) ASSERT_EQ(alone[n], int(second[n]) - 32768) << n;
}

// Sets the driver for this binary's SDL device tests, before SDL starts in SoundOpen.
void UseDriver(const char* driver, const std::string& file) {
  setenv("SDL_AUDIODRIVER", driver, 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
}

std::vector<int> ReadFrames(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<int> frames(bytes.size() / 2);
  for (size_t k = 0; k < frames.size(); ++k) {
    int16_t frame;
    std::memcpy(&frame, &bytes[2 * k], 2);
    frames[k] = frame;
  }
  return frames;
}

TEST_F(SoundTest, PictureComesOutOfTheDeviceInOrder) {
  TempDir dir;
  UseDriver("disk", dir.File("device.raw"));
  ASSERT_TRUE(SoundOpen());
  EXPECT_GT(mixer_buffer_frames(), 0);
  EXPECT_LE(mixer_buffer_frames(), 1024);
  // SDL left the program's signals alone: SIGTERM still ends it.
  struct sigaction term;
  sigaction(SIGTERM, nullptr, &term);
  EXPECT_EQ(term.sa_handler, SIG_DFL);

  ImagePtr image = MakeImage(9, 7, [](int x, int y) { return Rgb(x * 28, y * 36, (x ^ y) * 16); });
  const std::vector<int> expected = Expected(*image);
  SoundUpdate(image.get());
  SoundPlay();
  ASSERT_NE(current_voice, 0u);
  // The disk driver runs unpaced; the deadline only keeps a broken build from hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (voice_is_playing(current_voice) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(voice_is_playing(current_voice));
  SoundClose();
  EXPECT_EQ(mixer_buffer_frames(), 0);
  EXPECT_EQ(current_sample, nullptr);

  // Silence, the picture once, silence.
  const std::vector<int> frames = ReadFrames(dir.File("device.raw"));
  const auto start = std::search(frames.begin(), frames.end(), expected.begin(), expected.end());
  ASSERT_NE(start, frames.end()) << frames.size() << " frames, picture not among them";
  const auto end = start + std::ptrdiff_t(expected.size());
  EXPECT_TRUE(std::all_of(frames.begin(), start, [](int f) { return f == 0; }));
  EXPECT_TRUE(std::all_of(end, frames.end(), [](int f) { return f == 0; }));
}

TEST_F(SoundTest, OpenFailsCleanlyWithoutADevice) {
  TempDir dir;
  struct Case {
    const char* driver;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"no-such-driver", dir.File("device.raw")},
      {"disk", dir.File("missing-folder/device.raw")},  // the driver cannot open its file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    UseDriver(c.driver, c.file);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SoundOpen());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("sound device: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("sound device: \n").size()) << error;
    EXPECT_EQ(mixer_buffer_frames(), 0);
    SoundClose();
  }
  // A failed open leaves nothing behind: the next one can succeed.
  UseDriver("disk", dir.File("device.raw"));
  EXPECT_TRUE(SoundOpen());
}

}  // namespace
