// The WebP loader. Every fixture is written by libwebp's own encoder and muxer. Lossless
// pictures must come back as the test's own pixels laid over white; lossy ones as libwebp's
// simplest reading of the same file (WebPDecodeBGRA, or its animation decoder) laid over
// white by the test, and close to the pixels that were encoded.
#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/webp.h"
#include "image/writers/targa_write.h"
#include "image/writers/webp_write.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// A pixel with alpha in its top byte, laid over white by the rule the loader must follow.
uint32_t OverWhite(uint32_t word) {
  const uint32_t a = word >> 24;
  auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return Rgb(over(word >> 16 & 255), over(word >> 8 & 255), over(word & 255));
}

// Smooth colours, with alpha rising across (or opaque): a swapped channel or alpha taken the
// wrong way round shows as a large difference.
ImagePtr Scene(int width, int height, bool alpha) {
  return MakeImage(width, height, [=](int x, int y) {
    const uint32_t r = uint32_t(30 + 200 * x / std::max(width - 1, 1));
    const uint32_t g = uint32_t(220 - 180 * y / std::max(height - 1, 1));
    const uint32_t a = alpha ? uint32_t(255 * ((x + 2 * y) % 17) / 16) : 255;
    return a << 24 | Rgb(r, g, (r + g) / 4);
  });
}

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenWebpRows);
}

// libwebp's own reading of a still file, each pixel over white.
std::vector<uint32_t> Reference(const std::vector<uint8_t>& file) {
  int width = 0, height = 0;
  uint8_t* bgra = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
  EXPECT_NE(bgra, nullptr);
  std::vector<uint32_t> words(size_t(width) * size_t(height));
  if (bgra) std::memcpy(words.data(), bgra, words.size() * 4);
  WebPFree(bgra);
  for (uint32_t& word : words) word = OverWhite(word);
  return words;
}

// libwebp's animation decoder's first canvas (transparent where no frame is), over white.
std::vector<uint32_t> AnimationReference(const std::vector<uint8_t>& file) {
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  const WebPData data = {file.data(), file.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  EXPECT_NE(decoder, nullptr);
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  EXPECT_TRUE(WebPAnimDecoderGetNext(decoder, &canvas, &timestamp));
  std::vector<uint32_t> words(size_t(info.canvas_width) * info.canvas_height);
  std::memcpy(words.data(), canvas, words.size() * 4);
  WebPAnimDecoderDelete(decoder);
  for (uint32_t& word : words) word = OverWhite(word);
  return words;
}

// Largest difference of any channel.
int Difference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
  }
  return worst;
}

}  // namespace

TEST(Webp, StillPicturesLossyAndLossless) {
  const struct {
    const char* what;
    int width, height;
    WebpLayout layout;
  } cases[] = {
      {"lossless", 37, 21, {true, 0, false}},
      {"lossless with alpha", 37, 21, {true, 0, true}},
      {"lossy", 64, 48, {false, 90, false}},
      {"lossy with alpha", 61, 33, {false, 90, true}},
      {"one pixel, lossless", 1, 1, {true, 0, true}},
      {"one pixel, lossy", 1, 1, {false, 90, false}},
  };
  for (const auto& c : cases) {
    ImagePtr source = Scene(c.width, c.height, c.layout.alpha);
    const std::vector<uint8_t> file = EncodeWebp(*source, c.layout);
    Stderr err;
    ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << c.what;
    ASSERT_NE(got, nullptr) << c.what;
    ASSERT_EQ(got->width, c.width) << c.what;
    ASSERT_EQ(got->height, c.height) << c.what;
    const std::vector<uint32_t> reference = Reference(file);
    for (size_t i = 0; i < got->pixel_count(); ++i) {
      const uint32_t want =
          OverWhite(c.layout.alpha ? source->pixels[i] : source->pixels[i] | 0xFF000000u);
      if (c.layout.lossless) {
        ASSERT_EQ(got->pixels[i], want) << c.what << " pixel " << i;
      } else {
        ASSERT_EQ(got->pixels[i], reference[i]) << c.what << " pixel " << i;
        ASSERT_LE(Difference(got->pixels[i], want), 24) << c.what << " pixel " << i;
      }
    }
  }
}

// The canvas is white, the first frame laid over it at its offset; the second frame, the
// file's red background colour and the space around the first frame change nothing.
TEST(Webp, AnAnimationGivesItsFirstFrameOverWhite) {
  ImagePtr first = Scene(9, 7, true);
  ImagePtr second = MakeImage(20, 14, [](int, int) { return 0xFF000000u | Rgb(0, 0, 200); });
  for (bool lossless : {true, false}) {
    const WebpLayout layout = {lossless, 90, true};
    const std::vector<uint8_t> file =
        EncodeWebpAnimation(20, 14, {{first.get(), 4, 6, layout}, {second.get(), 0, 0, layout}});
    const std::string what = lossless ? "lossless" : "lossy";
    Stderr err;
    ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << what;
    ASSERT_NE(got, nullptr) << what;
    ASSERT_EQ(got->width, 20) << what;
    ASSERT_EQ(got->height, 14) << what;
    const std::vector<uint32_t> reference = AnimationReference(file);
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 4 && x < 13 && y >= 6 && y < 13;
        const uint32_t want = inside ? OverWhite(first->at(x - 4, y - 6)) : kWhite;
        const uint32_t have = got->at(x, y);
        ASSERT_EQ(have, reference[size_t(y) * 20 + size_t(x)]) << what << " at " << x << ", " << y;
        if (lossless || !inside) {
          ASSERT_EQ(have, want) << what << " at " << x << ", " << y;
        } else {
          ASSERT_LE(Difference(have, want), 24) << what << " at " << x << ", " << y;
        }
      }
    }
  }
}

namespace {

void PutLittleEndian(std::vector<uint8_t>& file, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

// libwebp takes only whole files: any cut fails, as does a chunk size that disagrees with the
// file. A canvas over the limit is refused without a word.
TEST(Webp, RefusesFilesCutShortDamagedOrOverTheLimit) {
  ImagePtr picture = Scene(40, 30, false);
  const std::vector<uint8_t> lossy = EncodeWebp(*picture);
  const std::vector<uint8_t> lossless = EncodeWebp(*picture, {true, 0, false});
  ASSERT_EQ(std::string(lossy.begin() + 12, lossy.begin() + 16), "VP8 ");
  for (const std::vector<uint8_t>* file : {&lossy, &lossless}) {
    for (size_t cut = 0; cut < file->size(); cut += cut < 64 ? 1 : 23) {
      Stderr err;
      EXPECT_EQ(Decode(std::vector<uint8_t>(file->begin(), file->begin() + long(cut))), nullptr)
          << "cut at " << cut;
      const std::string text = err.Text();
      EXPECT_EQ(text.rfind("libwebp error: ", 0), 0u) << "cut at " << cut << ": " << text;
    }
  }

  auto changed = [](std::vector<uint8_t> file, size_t at, uint32_t value, int bytes) {
    PutLittleEndian(file, at, value, bytes);
    return file;
  };
  const uint32_t riff_size = uint32_t(lossy.size() - 8), vp8_size = uint32_t(lossy.size() - 20);
  std::vector<uint8_t> garbled = lossless;
  for (size_t i = 30; i < 60 && i < garbled.size(); ++i) garbled[i] ^= 0xA5;
  ImagePtr frame = Scene(8, 8, false);
  const std::vector<uint8_t> animation = EncodeWebpAnimation(16, 16, {{frame.get(), 0, 0, {}}});
  ASSERT_EQ(std::string(animation.begin() + 12, animation.begin() + 16), "VP8X");
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    bool says;
  } cases[] = {
      {"RIFF size past the end", changed(lossy, 4, riff_size + 2, 4), true},
      {"RIFF size short of the end", changed(lossy, 4, riff_size - 10, 4), true},
      {"VP8 chunk size past the end", changed(lossy, 16, vp8_size + 100, 4), true},
      {"VP8 chunk size short", changed(lossy, 16, vp8_size - 10, 4), true},
      {"garbled lossless data", garbled, true},
      {"canvas of 16385 x 16384, over the limit",
       changed(changed(animation, 24, 16384, 3), 27, 16383, 3), false},
      // So large that libwebp's demuxer refuses it first.
      {"canvas of 16777216 x 16777216",
       changed(changed(animation, 24, 0xFFFFFF, 3), 27, 0xFFFFFF, 3), true},
  };
  for (const auto& c : cases) {
    ExpectRefused(c.file, OpenWebpRows, c.what, c.says ? "libwebp error: " : nullptr);
  }
}
