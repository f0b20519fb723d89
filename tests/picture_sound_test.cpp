// What is heard of a picture at each listening size, and WAV files written safely.
#include "sound/picture_sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "image/image_load.h"
#include "image/targa.h"
#include "image/writers/gif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/webp_write.h"
#include "sound/wav.h"
#include "sound/waveform.h"
#include "tests/support/test_support.h"

namespace {

// Reports a null block with EXPECT, since ASSERT cannot be used in a function that returns a
// value, and then gives back an empty vector so the caller's comparison can go on without reading
// through the null pointer.
std::vector<uint16_t> Samples(const SampleBlock& block) {
  EXPECT_NE(block.samples, nullptr);
  if (!block.samples) return {};
  return std::vector<uint16_t>(block.samples.get(), block.samples.get() + block.count);
}

// The sound's samples centred, as the mixer and the WAV writer take them.
std::vector<uint16_t> Centred(const PictureSound& sound) {
  EXPECT_NE(sound.samples, nullptr);
  std::vector<uint16_t> centred;
  // The sum is cut to 16 bits, so it wraps modulo 65536: a sample of 65530 with an offset of 10
  // becomes 4.
  for (size_t k = 0; k < sound.count; ++k)
    centred.push_back(uint16_t(sound.samples[k] + sound.offset));
  return centred;
}

// Gives the pixels in a new picture with its own owner, so that an unscaled case has the same type
// as the result of ScaleImage.
ImagePtr Copy(const Image& image) {
  return MakeImage(image.width, image.height, [&](int x, int y) { return image.at(x, y); });
}

}  // namespace

// The expected samples are built step by step, scaling first and then making the waveform, and
// MakePictureSound must match them both from a whole picture and from a row source.
TEST(PictureSound, ScalesToTheListeningSizeThenMakesTheWaveform) {
  const ImagePtr large = NoiseImage(700, 500, 8);
  const ImagePtr small = NoiseImage(300, 200, 9);
  // The cases only borrow their pictures; `large` and `small` own them and must outlive the table.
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
    // A picture that already fits is compared with its untouched pixels, so a needless pass
    // through the scaler that altered any sample would show here.
    const bool scaled = c.heard != PictureSize{c.picture->width, c.picture->height};
    const ImagePtr heard = scaled ? ScaleImage(*c.picture, c.heard) : Copy(*c.picture);
    const std::vector<uint16_t> expected = Samples(BuildWaveform(*heard, kGreen, kNormal));
    EXPECT_EQ(Centred(sound), expected);

    // Straight from a loader's rows, copied out one at a time: the same samples.
    const std::vector<uint8_t> file = EncodeTarga(*c.picture);
    // The encoded bytes stay in a named vector that outlives the rows opened on them.
    std::unique_ptr<RowSource> rows = OpenTargaRows(file.data(), file.size());
    ASSERT_NE(rows, nullptr);
    PictureSound streamed;
    ASSERT_TRUE(MakePictureSound(*rows, preferences, &streamed));
    EXPECT_EQ((PictureSize{streamed.width, streamed.height}), c.heard);
    EXPECT_EQ(Centred(streamed), expected);
  }
}

TEST(PictureSound, TheBoxesOfTheListeningSizes) {
  EXPECT_EQ(ListeningBox(kSizeOriginal), (PictureSize{0, 0}));
  EXPECT_EQ(ListeningBox(kSizeSmall), (PictureSize{320, 240}));
  EXPECT_EQ(ListeningBox(kSizeMedium), (PictureSize{640, 480}));
  EXPECT_EQ(ListeningBox(kSizeLarge), (PictureSize{1280, 960}));
  // 4 is one past the sizes in use and gets the same 0 x 0 box as Original, which stands for no
  // limit.
  EXPECT_EQ(ListeningBox(4), (PictureSize{0, 0}));
  // A picture of no pixels stays one: an empty sound, as at Original.
  Preferences preferences;
  preferences.listening_size = kSizeSmall;
  // 4000 rows are far beyond the 240 of the small box, yet the height must come back unchanged,
  // because with no width there is nothing to scale.
  const PictureSound empty = MakePictureSound(*image_create(0, 4000), preferences);
  EXPECT_EQ(empty.count, 0u);
  // Empty is told from failed by the pointer: a sound of no samples still has a block, while a
  // null one is refused by WriteWavFile.
  EXPECT_NE(empty.samples, nullptr);
  EXPECT_EQ(empty.height, 4000);
}

class WavFile : public ::testing::Test {
 protected:
  // Directory order is unspecified, so the names are sorted before they are compared. Listing
  // everything also reveals a temporary file left behind by a write.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The WAV file of a sound, worked out here: the header's fields, then each centred sample
  // minus 32768, little-endian.
  static std::vector<uint8_t> WavBytes(const PictureSound& sound, uint32_t rate) {
    std::vector<uint8_t> bytes;
    // Appends the low `size` bytes of the value, lowest first: put(16, 4) gives 10 00 00 00 in
    // hex.
    auto put = [&](uint32_t value, int size) {
      for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    };
    const uint32_t data = uint32_t(sound.count * 2);
    for (char c : std::string("RIFF")) bytes.push_back(uint8_t(c));
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the fmt chunk and 8
    // of the data header make 36. For 1200 samples the data is 2400 bytes and this field 2436.
    put(36 + data, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(uint8_t(c));
    // A 16-byte fmt chunk: PCM, one channel, the rate, bytes a second, 2 bytes a frame, 16 bits a
    // sample. At 22050 the bytes a second are 44100.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    for (char c : std::string("data")) bytes.push_back(uint8_t(c));
    put(data, 4);
    // The unsigned subtraction may wrap, but the two low bytes are still right: 32768 gives 0, and
    // 0 gives 0xFFFF8000, stored as 00 80, which is -32768.
    for (uint16_t sample : Centred(sound)) put(uint32_t(sample) - 32768, 2);
    return bytes;
  }
  TempDir dir_;
};

TEST_F(WavFile, ReplacesAnOlderFileOnlyWithTheWholeSound) {
  const std::string path = dir_.File("sound.wav");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_TRUE(WriteFileBytes(path, old));
  const PictureSound sound = MakePictureSound(*NoiseImage(40, 30, 2), Preferences{});
  auto write = [&](const std::string& to) {
    return WriteWavFile(to.c_str(), sound.samples.get(), sound.count, sound.offset, 22050);
  };

  // Files may grow to 100 bytes only: the new sound's writing fails part-way. The process is
  // told by SIGXFSZ, which would end it.
  struct rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  struct rlimit small = saved_limit;
  // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
  // limit, but could not undo a lowered hard limit.
  small.rlim_cur = 100;
  // The signal has to be ignored before the limit takes effect; the oversized write then fails
  // with EFBIG instead of ending the test program.
  const sighandler_t saved_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  errno = 0;
  const bool written = write(path);
  // Taken at once, because the calls that restore the limit and the handler may change errno.
  const int error = errno;
  // Both settings belong to the whole process, so they are put back before any check can report or
  // leave the test.
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, saved_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG);
  // The failed write must leave the old bytes in place and no partial file beside them.
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});

  ASSERT_TRUE(write(path));
  EXPECT_EQ(ReadFileBytes(path), WavBytes(sound, 22050));
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});

  // A block whose memory could not be had is no sound: nothing is written.
  EXPECT_FALSE(WriteWavFile(dir_.File("none.wav").c_str(), nullptr, 0, 0, 44100));
  EXPECT_EQ(Entries(), std::vector<std::string>{"sound.wav"});
}

// Every loader's rows, at every vector width the waveform may use: the very samples and mean
// of the plain path, whatever the channel, direction and listening size.
TEST(PictureSound, EveryWidthHearsEveryLoaderAsThePlainPathDoes) {
  TempDir dir;
  const ImagePtr photo = NoiseImage(643, 421, 12);  // odd sides, past 2^30 in its sum
  TargaLayout run_length;
  run_length.run_length = true;
  TargaLayout top_first;
  top_first.top_first = true;
  GifPicture gif;
  gif.width = 301, gif.height = 203;
  gif.colours.resize(256);
  // The mask matters only for the last two entries, whose products pass 24 bits: 255 * 0x010305 is
  // 0x10201FB, kept as 0x0201FB.
  for (size_t i = 0; i < 256; ++i) gif.colours[i] = uint32_t(i * 0x010305u) & 0xFFFFFF;
  GifFrame frame;
  frame.width = 301, frame.height = 203;
  // 7 and 251 share no factor, so the indices run through all of 0 to 250 before repeating, and
  // each row starts 50 pixels further into that cycle than the one above.
  for (int k = 0; k < 301 * 203; ++k) frame.indices.push_back(uint8_t(k * 7 % 251));
  gif.frames.push_back(frame);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } files[] = {
      {"raw.tga", EncodeTarga(*photo)},
      {"top.tga", EncodeTarga(*photo, top_first)},
      {"rle.tga", EncodeTarga(*photo, run_length)},
      {"photo.jpg", EncodeJpeg(*photo)},
      {"photo.png", EncodePng(*photo)},
      {"photo.gif", EncodeGif(gif)},
      {"photo.webp", EncodeWebp(*photo)},
  };
  for (const auto& file : files) {
    ASSERT_TRUE(WriteFileBytes(dir.File(file.name), file.bytes)) << file.name;
    for (int32_t channel : {kLuminance, kRed}) {
      for (int32_t direction : {kNormal, kAlternate}) {
        // At the small size the 643 x 421 photo is scaled to 320 x 210, while the 301 x 203 GIF
        // already fits and keeps its size.
        for (int32_t size : {kSizeOriginal, kSizeSmall}) {
          Preferences preferences;
          preferences.channel = channel, preferences.direction = direction;
          preferences.listening_size = size;
          std::vector<uint16_t> plain;
          // The plain width must come first: its samples are the reference for the two that
          // follow.
          for (VectorWidth width :
               {VectorWidth::kPlain, VectorWidth::kAvx2, VectorWidth::kAvx512}) {
            UseVectorWidth(width);
            // Opened afresh for each width, so every pass starts at the picture's first row.
            std::unique_ptr<RowSource> rows = OpenPicture(dir.File(file.name).c_str());
            ASSERT_NE(rows, nullptr) << file.name;
            PictureSound sound;
            ASSERT_TRUE(MakePictureSound(*rows, preferences, &sound)) << file.name;
            const std::vector<uint16_t> heard = Centred(sound);
            if (width == VectorWidth::kPlain) {
              plain = heard;
            } else {
              ASSERT_EQ(heard, plain) << file.name << ", channel " << channel << ", direction "
                                      << direction << ", size " << size << ", width " << int(width);
            }
          }
        }
      }
    }
  }
  // The width is a setting that outlasts this test, so it is left at the widest one whatever order
  // the loop runs in.
  UseVectorWidth(VectorWidth::kAvx512);
}
