// The GIF loader. Every fixture is written by giflib's own encoder from indices and colour
// tables the test chose, and every pixel of the screen is compared with what the test works
// out from them: the first image's colours where it lies on the screen, white elsewhere and
// where it is transparent, black for an index beyond the table.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "image/gif.h"
#include "image/writers/gif_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// What the screen pixel (x, y) of `picture` must become.
uint32_t Expected(const GifPicture& picture, int x, int y) {
  const GifFrame& frame = picture.frames.front();
  const int fx = x - frame.left, fy = y - frame.top;
  if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) return kWhite;
  const uint8_t index = frame.indices[size_t(fy) * size_t(frame.width) + size_t(fx)];
  if (index == frame.transparent && !frame.text_between) return kWhite;
  const std::vector<uint32_t>& table = frame.colours.empty() ? picture.colours : frame.colours;
  return index < table.size() ? table[index] : 0;
}

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenGifRows);
}

void ExpectPixels(const Image* got, const GifPicture& picture, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_EQ(got->width, picture.width) << what;
  ASSERT_EQ(got->height, picture.height) << what;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(got->at(x, y), Expected(picture, x, y)) << what << " at " << x << ", " << y;
    }
  }
}

std::vector<uint32_t> Colours(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> colours;
  for (size_t i = 0; i < count; ++i) colours.push_back(random() & 0xFFFFFF);
  return colours;
}

// A frame of random indices below `limit`.
GifFrame Frame(int left, int top, int width, int height, int limit, uint32_t seed) {
  std::mt19937 random(seed);
  GifFrame frame;
  frame.left = left, frame.top = top, frame.width = width, frame.height = height;
  for (int i = 0; i < width * height; ++i) frame.indices.push_back(uint8_t(random() % limit));
  return frame;
}

}  // namespace

TEST(Gif, TheFirstImageOnItsScreen) {
  struct Case {
    const char* what;
    GifPicture picture;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, int width, int height, std::vector<uint32_t> global,
                 GifFrame frame) {
    GifPicture picture;
    picture.width = width, picture.height = height;
    picture.colours = std::move(global);
    picture.frames.push_back(std::move(frame));
    cases.push_back({what, std::move(picture)});
  };
  add("global table of 256", 37, 23, Colours(256, 1), Frame(0, 0, 37, 23, 256, 2));
  GifFrame local = Frame(0, 0, 16, 16, 16, 3);
  local.colours = Colours(16, 4);
  add("local table over a global one", 16, 16, Colours(256, 5), local);
  add("local table alone", 16, 16, {}, local);
  add("indices 2 and 3 beyond a table of 2", 12, 9, Colours(2, 6), Frame(0, 0, 12, 9, 4, 7));
  add("image at an offset on a larger screen", 30, 20, Colours(64, 8), Frame(7, 5, 11, 9, 64, 9));
  add("image running past the screen's edges", 20, 14, Colours(8, 10), Frame(13, 9, 15, 12, 8, 11));
  add("image wholly off the screen", 10, 10, Colours(8, 12), Frame(10, 3, 4, 4, 8, 13));
  add("one-pixel screen", 1, 1, Colours(4, 14), Frame(0, 0, 1, 1, 4, 15));
  GifFrame see_through = Frame(2, 1, 9, 6, 8, 16);
  see_through.transparent = 5;
  add("a transparent index", 12, 8, Colours(8, 17), see_through);
  GifFrame beyond = Frame(0, 0, 9, 6, 4, 18);
  beyond.transparent = 3;  // beyond the table too: transparency wins
  add("a transparent index beyond the table", 9, 6, Colours(2, 19), beyond);
  GifFrame text_first = see_through;
  text_first.text_between = true;
  add("transparency used up by a plain text extension", 12, 8, Colours(8, 17), text_first);
  // Interlaced heights around the passes' steps, placed and clipped.
  for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 17}) {
    GifFrame frame = Frame(0, 0, 11, height, 32, uint32_t(20 + height));
    frame.interlaced = true;
    add("interlaced", 11, height, Colours(32, 21), frame);
  }
  GifFrame clipped = Frame(4, 3, 14, 19, 32, 22);
  clipped.interlaced = true;
  clipped.transparent = 0;
  add("interlaced, placed, clipped and transparent", 15, 12, Colours(32, 23), clipped);

  for (const Case& c : cases) {
    Stderr err;
    ImagePtr got = Decode(EncodeGif(c.picture));
    EXPECT_EQ(err.Text(), "") << c.what;
    ExpectPixels(got.get(), c.picture, c.what);
  }
}

// An animation shows its first frame alone: the second, covering the whole screen in other
// colours, changes nothing, nor does a file cut short within it.
TEST(Gif, LaterFramesAreNotRead) {
  GifPicture picture;
  picture.width = 24, picture.height = 16;
  picture.colours = Colours(16, 30);
  picture.frames = {Frame(3, 2, 10, 8, 16, 31), Frame(0, 0, 24, 16, 16, 32)};
  picture.frames[1].colours = Colours(16, 33);
  const std::vector<uint8_t> file = EncodeGif(picture);
  ExpectPixels(Decode(file).get(), picture, "two frames");
  const std::vector<uint8_t> cut(file.begin(), file.end() - 40);
  ExpectPixels(Decode(cut).get(), picture, "cut in the second frame");
}

// Cut before its first image's data end, a file fails with giflib's message; only the trailer
// after them may be missing. A row source that has failed reads no more rows.
TEST(Gif, AFileCutShortFailsUnlessOnlyItsEndIsMissing) {
  for (bool interlaced : {false, true}) {
    GifPicture picture;
    picture.width = 40, picture.height = 30;
    picture.colours = Colours(256, 40);
    picture.frames.push_back(Frame(0, 0, 40, 30, 256, 41));
    picture.frames[0].interlaced = interlaced;
    const std::vector<uint8_t> file = EncodeGif(picture);
    ASSERT_EQ(file.back(), ';');  // the trailer
    for (size_t cut = 0; cut + 1 < file.size(); cut += cut < 800 ? 1 : 31) {
      const std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
      const std::string what = "cut at " + std::to_string(cut) + (interlaced ? ", interlaced" : "");
      Stderr err;
      std::unique_ptr<RowSource> rows = OpenGifRows(part.data(), part.size());
      std::vector<uint32_t> row(40);
      int read = 0;
      while (rows && read < 30 && rows->ReadRow(row.data())) ++read;
      if (rows && read < 30) {
        EXPECT_FALSE(rows->ReadRow(row.data())) << what;
      }
      EXPECT_LT(read, 30) << what;
      const std::string text = err.Text();
      EXPECT_EQ(text.rfind("giflib error: ", 0), 0u) << what << ": " << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << what << ": " << text;
    }
    ExpectPixels(Decode(std::vector<uint8_t>(file.begin(), file.end() - 1)).get(), picture,
                 "without its trailer");
  }
}

TEST(Gif, RefusesFilesWithoutAPictureAndScreensOverTheLimit) {
  GifPicture empty;
  empty.width = empty.height = 8;
  empty.colours = Colours(2, 50);
  GifPicture good = empty;
  good.frames.push_back(Frame(0, 0, 8, 8, 2, 51));
  auto with_screen = [&](uint32_t width, uint32_t height) {
    std::vector<uint8_t> file = EncodeGif(good);
    file[6] = uint8_t(width), file[7] = uint8_t(width >> 8);
    file[8] = uint8_t(height), file[9] = uint8_t(height >> 8);
    return file;
  };
  std::vector<uint8_t> bad_record = EncodeGif(good);
  bad_record[13 + 6] = '?';  // where the first image's ',' follows the header and table
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    bool says;  // giflib has a message
  } cases[] = {
      {"no image", EncodeGif(empty), false},
      {"65535 x 65535 screen", with_screen(65535, 65535), false},
      {"16385 x 16384 screen, one pixel over the limit", with_screen(16385, 16384), false},
      {"an unknown record", bad_record, true},
      {"empty", {}, true},
  };
  for (const auto& c : cases) {
    Stderr err;
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
    const std::string text = err.Text();
    EXPECT_EQ(text.rfind("giflib error: ", 0) == 0, c.says) << c.what << ": " << text;
    if (!c.says) {
      EXPECT_EQ(text, "") << c.what;
    }
  }
}
