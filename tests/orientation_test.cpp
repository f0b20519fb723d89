// Turning a stored picture the right way up by its orientation, whatever kind of row source
// it comes from: one that copies its rows out, one that hands out its own memory, and one that
// decodes the whole picture before its first row.
#include "image/orientation.h"

#include <gtest/gtest.h>

#include <string>

#include "image/targa.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

namespace {

// The stored picture  a b c  with each letter a pixel word.
//                     d e f
ImagePtr Letters() {
  return MakeImage(3, 2, [](int x, int y) { return uint32_t('a' + 3 * y + x); });
}

// A picture's rows as text, one line a row: "abc/def".
std::string Text(const Image& image) {
  std::string text;
  for (int y = 0; y < image.height; ++y) {
    if (y > 0) text += '/';
    for (int x = 0; x < image.width; ++x) text += char(image.at(x, y));
  }
  return text;
}

ImagePtr Copy(const Image& image) {
  return MakeImage(image.width, image.height, [&](int x, int y) { return image.at(x, y); });
}

// Every row of `rows` through NextRow, as the waveform takes them.
ImagePtr RowByRow(RowSource& rows) {
  ImagePtr image = image_create(rows.width(), rows.height());
  std::vector<uint32_t> buffer(size_t(rows.width()));
  for (int y = 0; y < rows.height(); ++y) {
    const uint32_t* row = rows.NextRow(buffer.data());
    if (row == nullptr) return nullptr;
    std::copy(row, row + rows.width(), image->pixels.get() + size_t(y) * size_t(rows.width()));
  }
  return image;
}

}  // namespace

// The eight orientations as a photo viewer shows them, worked out by hand, through each kind of
// source and each way of reading it.
TEST(Orientation, TurnsEachKindOfSourceAsAViewerShowsIt) {
  const char* const seen[9] = {
      "",         "abc/def",  // 1: as stored
      "cba/fed",              // 2: mirrored left to right
      "fed/cba",              // 3: turned 180 degrees
      "def/abc",              // 4: mirrored top to bottom
      "ad/be/cf",             // 5: transposed
      "da/eb/fc",             // 6: turned 90 degrees clockwise
      "fc/eb/da",             // 7: transverse
      "cf/be/ad",             // 8: turned 90 degrees anticlockwise
  };
  const ImagePtr letters = Letters();
  TargaLayout run_length;
  run_length.run_length = true;  // stored bottom row first: decoded whole before its top row
  const std::vector<uint8_t> raw = EncodeTarga(*letters), rle = EncodeTarga(*letters, run_length);
  for (int orientation = 0; orientation <= 9; ++orientation) {
    const std::string want = orientation >= 1 && orientation <= 8 ? seen[orientation] : seen[1];
    struct Source {
      const char* what;
      std::unique_ptr<RowSource> rows;
    };
    for (bool whole : {false, true}) {
      Source sources[] = {
          {"own memory", std::make_unique<PictureRows>(Copy(*letters))},
          {"copied rows", OpenTargaRows(raw.data(), raw.size())},
          {"decoded whole", OpenTargaRows(rle.data(), rle.size())},
      };
      for (Source& source : sources) {
        const std::string how = std::string(source.what) + (whole ? ", whole" : ", row by row") +
                                ", orientation " + std::to_string(orientation);
        std::unique_ptr<RowSource> rows = Oriented(std::move(source.rows), orientation);
        ASSERT_NE(rows, nullptr) << how;
        const ImagePtr got = whole ? ReadAllRows(*rows) : RowByRow(*rows);
        ASSERT_NE(got, nullptr) << how;
        EXPECT_EQ(rows->width(), got->width) << how;
        EXPECT_EQ(rows->height(), got->height) << how;
        EXPECT_EQ(Text(*got), want) << how;
      }
    }
    EXPECT_EQ(Text(*TurnImage(Letters(), orientation)), want) << orientation;
  }
  EXPECT_EQ(Oriented(nullptr, 6), nullptr);
  EXPECT_EQ(TurnImage(nullptr, 6), nullptr);
}

// Pictures larger than the tiles the turn is made in, of odd sides, and of no pixels.
TEST(Orientation, LargerPicturesTurnPixelForPixel) {
  for (const auto& [width, height] : {std::pair{70, 45}, std::pair{1, 33}, std::pair{0, 5}}) {
    const ImagePtr stored = NoiseImage(width, height, 4);
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const ImagePtr want = SeenAs(*stored, orientation);
      const ImagePtr got = TurnImage(Copy(*stored), orientation);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(got->width, want->width) << orientation;
      ASSERT_EQ(got->height, want->height) << orientation;
      for (size_t i = 0; i < want->pixel_count(); ++i) {
        ASSERT_EQ(got->pixels[i], want->pixels[i]) << orientation << ", pixel " << i;
      }
    }
  }
}

// The resolution across is the stored picture's vertical one once its columns are the rows.
TEST(Orientation, TheResolutionTurnsWithThePicture) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    auto source = std::make_unique<PictureRows>(Letters());
    source->SetResolution(300, 150);
    std::unique_ptr<RowSource> rows = Oriented(std::move(source), orientation);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->x_resolution(), orientation >= 5 ? 150 : 300) << orientation;
    EXPECT_EQ(rows->y_resolution(), orientation >= 5 ? 300 : 150) << orientation;
  }
}
