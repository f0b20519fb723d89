// What is heard of a picture at each listening size, and WAV files written safely.
#include "sound/picture_sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "image/targa_write.h"
#include "sound/wav.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint16_t> Samples(const SampleBlock& block) {
  EXPECT_NE(block.samples, nullptr);
  if (!block.samples) return {};
  return std::vector<uint16_t>(block.samples.get(), block.samples.get() + block.count);
}

ImagePtr Copy(const Image& image) {
  return MakeImage(image.width, image.height, [&](int x, int y) { return image.at(x, y); });
}

}  // namespace

TEST(PictureSound, ScalesToTheListeningSizeThenMakesTheWaveform) {
  const ImagePtr large = NoiseImage(700, 500, 8);
  const ImagePtr small = NoiseImage(300, 200, 9);
  struct Case {
    const Image* picture;
    int32_t size;
    PictureSize heard;  // worked out by hand
  } cases[] = {
      {large.get(), kSizeOriginal, {700, 500}},
      {large.get(), kSizeSmall, {320, 229}},   // 500 * 320 / 700 = 228.6
      {large.get(), kSizeMedium, {640, 457}},  // 500 * 640 / 700 = 457.1
      {large.get(), kSizeLarge, {700, 500}},   // fits 1280 x 960
      {large.get(), 7, {700, 500}},            // no listening size: as Original
      {large.get(), -1, {700, 500}},
      {small.get(), kSizeSmall, {300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.picture->width << " x " << c.picture->height << " at size " << c.size);
    Preferences preferences;
    preferences.listening_size = c.size;
    preferences.channel = kGreen;
    preferences.direction = kNormal;
    EXPECT_EQ(HeardSize(c.picture->width, c.picture->height, c.size), c.heard);

    const PictureSound sound = MakePictureSound(*c.picture, preferences);
    EXPECT_EQ((PictureSize{sound.width, sound.height}), c.heard);
    const bool scaled = c.heard != PictureSize{c.picture->width, c.picture->height};
    const ImagePtr heard = scaled ? ScaleImage(*c.picture, c.heard) : Copy(*c.picture);
    const std::vector<uint16_t> expected = Samples(BuildWaveform(*heard, kGreen, kNormal));
    EXPECT_EQ(Samples(sound.block), expected);

    // Over the picture's own memory: the same samples.
    const PictureSound in_place = MakePictureSoundInPlace(Copy(*c.picture), preferences);
    EXPECT_EQ((PictureSize{in_place.width, in_place.height}), c.heard);
    EXPECT_EQ(Samples(in_place.block), expected);
  }
}

TEST(PictureSound, TheBoxesOfTheListeningSizes) {
  EXPECT_EQ(ListeningBox(kSizeOriginal), (PictureSize{0, 0}));
  EXPECT_EQ(ListeningBox(kSizeSmall), (PictureSize{320, 240}));
  EXPECT_EQ(ListeningBox(kSizeMedium), (PictureSize{640, 480}));
  EXPECT_EQ(ListeningBox(kSizeLarge), (PictureSize{1280, 960}));
  EXPECT_EQ(ListeningBox(4), (PictureSize{0, 0}));
  // A picture of no pixels stays one: an empty sound, as at Original.
  Preferences preferences;
  preferences.listening_size = kSizeSmall;
  const PictureSound empty = MakePictureSoundInPlace(image_create(0, 4000), preferences);
  EXPECT_EQ(empty.block.count, 0u);
  EXPECT_NE(empty.block.samples, nullptr);
  EXPECT_EQ(empty.height, 4000);
}

class WavFile : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // What WriteWav puts into a stream.
  static std::vector<uint8_t> WavBytes(const SampleBlock& block, uint32_t rate) {
    std::FILE* memory = std::tmpfile();
    EXPECT_TRUE(WriteWav(memory, block, rate));
    std::vector<uint8_t> bytes(size_t(std::ftell(memory)));
    std::rewind(memory);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), memory), bytes.size());
    std::fclose(memory);
    return bytes;
  }
  TempDir dir_;
};

TEST_F(WavFile, ReplacesAnOlderFileOnlyWithTheWholeSound) {
  const std::string path = dir_.File("sound.wav");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFileBytes(path, old));
  const SampleBlock block = BuildWaveform(*NoiseImage(40, 30, 2), kLuminance, kAlternate);

  // Files may grow to 100 bytes only: the new sound's writing fails part-way. The process is
  // told by SIGXFSZ, which would end it.
  struct rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  struct rlimit small = saved_limit;
  small.rlim_cur = 100;
  const sighandler_t saved_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  errno = 0;
  const bool written = WriteWavFile(path.c_str(), block, 22050);
  const int error = errno;
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, saved_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});

  ASSERT_TRUE(WriteWavFile(path.c_str(), block, 22050));
  EXPECT_EQ(ReadFileBytes(path), WavBytes(block, 22050));
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});

  // A block whose memory could not be had is no sound: nothing is written.
  EXPECT_FALSE(WriteWavFile(dir_.File("none.wav").c_str(), SampleBlock{}, 44100));
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});
}
