// When a picture gives no text, why: its sharpness and darkness, measured here again in plain
// arithmetic on small made pictures and compared with the program's; the sentences; what
// sonigraf-text says for a blurred, a dark and a plain picture; and the line on words that may be
// misread.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/scale.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "text/picture_faults.h"
#include "text/recognition.h"

namespace {

// A pixel's grey value as the samples style's luminance describes it: the single-precision
// weights, the sum in double precision in that order, times 120, over 120.
double Grey(uint32_t pixel) {
  const double red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  const double v = ((blue * double(0.144f) + green * double(0.587f)) + red * double(0.299f)) * 120;
  return v / 120;
}

// The measures, the plain way: the picture brought to fit 1024 x 1024 by the project's scaler,
// the mean of its greys, and the variance of the Laplacian as the mean of squares less the
// square of the mean, in long double.
PictureMeasures MeasuredHere(const Image& image) {
  const PictureSize size = FitInside(image.width, image.height, 1024, 1024);
  ImagePtr scaled;
  if (size != PictureSize{image.width, image.height}) scaled = ScaleImage(image, size);
  const Image& small = scaled ? *scaled : image;
  const auto g = [&](int x, int y) { return Grey(small.at(x, y)); };
  PictureMeasures measures;
  long double sum = 0;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) sum += g(x, y);
  }
  measures.mean_grey = double(sum / (small.width * small.height));
  long double laplacians = 0, squares = 0;
  int64_t count = 0;
  for (int y = 1; y + 1 < small.height; ++y) {
    for (int x = 1; x + 1 < small.width; ++x) {
      const long double l = g(x - 1, y) + g(x + 1, y) + g(x, y - 1) + g(x, y + 1) - 4 * g(x, y);
      laplacians += l;
      squares += l * l;
      ++count;
    }
  }
  if (count > 0) {
    const long double mean = laplacians / count;
    measures.sharpness = double(squares / count - mean * mean);
  }
  return measures;
}

// Each colour the mean of the (2 radius + 1)^2 pixels around it, the picture's edge repeated.
ImagePtr Blurred(const Image& image, int radius) {
  return MakeImage(image.width, image.height, [&](int x, int y) {
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) {
      uint32_t sum = 0, count = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const int sx = std::clamp(x + dx, 0, image.width - 1);
          const int sy = std::clamp(y + dy, 0, image.height - 1);
          sum += image.at(sx, sy) >> shift & 0xFF;
          ++count;
        }
      }
      pixel |= (sum + count / 2) / count << shift;
    }
    return pixel;
  });
}

ImagePtr Flat(int width, int height, uint32_t colour) {
  return MakeImage(width, height, [&](int, int) { return colour; });
}

// A page of type, which Tesseract reads whole when it is sharp.
ImagePtr TypedPage() {
  TextPicture page{520, 200, 0xFFFFFF, false, {}};
  page.blocks.push_back(
      {20,
       20,
       20,
       {"Water the tomatoes every morning", "Plant the onions in the north corner",
        "Order seeds for beans and lettuce"}});
  return DrawTextPicture(page);
}

struct Ran {
  int status;
  std::string out, err;
};

std::string Contents(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// sonigraf-text on `image`, written as a PNG into `dir`.
Ran SonigrafTextOn(const TempDir& dir, const Image& image) {
  const std::string picture = dir.File("picture.png"), out = dir.File("out.txt"),
                    err = dir.File("err.txt");
  if (!WriteFileBytes(picture, EncodePng(image))) return {-1, "", ""};
  const std::string command =
      std::string(SONIGRAF_TEXT) + " '" + picture + "' >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Contents(out), Contents(err)};
}

// The lines of standard error that are the program's own (Tesseract's start otherwise).
std::vector<std::string> OwnLines(const std::string& err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    const size_t end = std::min(err.find('\n', start), err.size());
    const std::string line = err.substr(start, end - start);
    for (const char* own : {"No text found", "The page was", "Some words"}) {
      if (line.rfind(own, 0) == 0) lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The program's sharpness and mean grey are the ones worked out here, and give the faults their
// thresholds set: a step from black to white is sharp, a flat grey has no sharpness, a page of
// type blurred loses it, a dark grey is very dark, and a picture larger than 1024 pixels is
// measured at the scaled size (fine stripes that average out there).
TEST(TextFaults, SharpnessAndDarknessAsWorkedOutHere) {
  const struct {
    const char* name;
    ImagePtr image;
    PictureFaults faults;
  } cases[] = {
      {"step", MakeImage(40, 30, [](int x, int) { return x < 20 ? 0u : 0xFFFFFFu; }), {}},
      {"flat grey", Flat(30, 20, Rgb(128, 128, 128)), {true, false}},
      {"stripes", MakeImage(64, 48, [](int x, int) { return x / 2 % 2 ? 0xFFFFFFu : 0u; }), {}},
      {"dark, with bright dots",
       MakeImage(60, 40,
                 [](int x, int y) { return x % 7 == 3 && y % 5 == 2 ? 0xFFFFFFu : 0x0A0A0Au; }),
       {false, true}},
      {"dark grey", Flat(16, 16, Rgb(30, 30, 30)), {true, true}},
      {"fine stripes, 2100 wide",
       MakeImage(2100, 300, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }),
       {true, false}},
      {"a page of type", TypedPage(), {}},
      {"the page blurred", Blurred(*TypedPage(), 6), {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureMeasures ours = MeasurePicture(*c.image);
    const PictureMeasures here = MeasuredHere(*c.image);
    EXPECT_NEAR(ours.mean_grey, here.mean_grey, 1e-9 * std::max(1.0, here.mean_grey));
    EXPECT_NEAR(ours.sharpness, here.sharpness, 1e-7 * std::max(1.0, here.sharpness));
    EXPECT_EQ(FaultsOf(ours), c.faults)
        << "sharpness " << ours.sharpness << ", mean grey " << ours.mean_grey;
    EXPECT_EQ(FindPictureFaults(*c.image), c.faults);
  }
  // Too small to have a pixel with four neighbours: not judged blurred; and no pixels at all.
  EXPECT_EQ(FindPictureFaults(*Flat(2, 50, Rgb(128, 128, 128))), PictureFaults{});
  EXPECT_EQ(FindPictureFaults(*Flat(2, 50, 0)), (PictureFaults{false, true}));
  EXPECT_EQ(FindPictureFaults(Image{}), PictureFaults{});
}

TEST(TextFaults, Sentences) {
  EXPECT_EQ(FaultText({}), "");
  EXPECT_EQ(FaultText({true, false}), "The picture looks blurred.");
  EXPECT_EQ(FaultText({false, true}), "The picture is very dark.");
  EXPECT_EQ(FaultText({true, true}), "The picture looks blurred and is very dark.");
}

// When nothing is read, sonigraf-text exits 0 with nothing on standard output and says why on
// standard error, where the picture shows a cause; a plain picture gets no such line.
TEST(TextFaults, SonigrafTextSaysWhyNothingWasRead) {
  TempDir dir;
  const ImagePtr shapes = MakeImage(300, 200, [](int x, int y) {
    const bool disc = (x - 90) * (x - 90) + (y - 100) * (y - 100) < 50 * 50;
    const bool square = x >= 180 && x < 260 && y >= 40 && y < 120;
    return disc ? Rgb(200, 40, 40) : square ? Rgb(30, 60, 200) : Rgb(240, 240, 230);
  });
  const struct {
    const char* name;
    ImagePtr image;
    std::vector<std::string> said;
  } cases[] = {
      {"a page blurred past reading",
       Blurred(*TypedPage(), 6),
       {"No text found: the picture looks blurred."}},
      {"a dark night sky",
       MakeImage(400, 300,
                 [](int x, int y) {
                   return (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) % 211 == 0
                              ? 0xFFFFFFu
                              : 0x080808u;
                 }),
       {"No text found: the picture is very dark."}},
      {"a dark grey",
       Flat(300, 200, Rgb(16, 16, 16)),
       {"No text found: the picture looks blurred and is very dark."}},
      {"sharp shapes", MakeImage(300, 200, [&](int x, int y) { return shapes->at(x, y); }), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = SonigrafTextOn(dir, *c.image);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(OwnLines(ran.err), c.said) << ran.err;
  }
}

// A reading whose mean word confidence is below 60 says that some words may be misread, with the
// confidence; a clean page's reading says nothing of it.
TEST(TextConfidence, LowConfidenceIsSaid) {
  EXPECT_EQ(ConfidenceText(45), "Some words may be misread (confidence 45 percent).");
  EXPECT_EQ(ConfidenceText(59), "Some words may be misread (confidence 59 percent).");
  EXPECT_EQ(ConfidenceText(60), "");
  EXPECT_EQ(ConfidenceText(96), "");

  TempDir dir;
  const ImagePtr clean = TypedPage();
  const ImagePtr smudged = Blurred(*clean, 3);  // still read, but badly
  TextRecognition reading(*smudged, 0);
  ASSERT_EQ(reading.Run(), TextOutcome::kRead);
  ASSERT_TRUE(HasText(reading.text()));
  ASSERT_LT(reading.mean_confidence(), kLeastTrustedConfidence);
  const Ran ran = SonigrafTextOn(dir, *smudged);
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, reading.text());
  EXPECT_EQ(OwnLines(ran.err),
            std::vector<std::string>{"Some words may be misread (confidence " +
                                     std::to_string(reading.mean_confidence()) + " percent)."});

  TextRecognition clean_reading(*clean, 0);
  ASSERT_EQ(clean_reading.Run(), TextOutcome::kRead);
  EXPECT_GE(clean_reading.mean_confidence(), kLeastTrustedConfidence);
  EXPECT_EQ(OwnLines(SonigrafTextOn(dir, *clean).err), std::vector<std::string>{});
}
