// Choosing the loader: by what a file holds, whatever its name; by the name (or the footer)
// only for Targa, which has no mark of its own at the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "image/bmp.h"
#include "image/gif.h"
#include "image/heif.h"
#include "image/image_load.h"
#include "image/jpeg.h"
#include "image/png.h"
#include "image/targa.h"
#include "image/tiff.h"
#include "image/webp.h"
#include "image/writers/bmp_write.h"
#include "image/writers/gif_write.h"
#include "image/writers/heif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "image/writers/webp_write.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char kNotAPicture[] =
    "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, or Targa "
    "named .tga)\n";

bool SamePixels(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (size_t i = 0; i < a.pixel_count(); ++i) {
    if (a.pixels[i] != b.pixels[i]) return false;
  }
  return true;
}

}  // namespace

TEST(ImageLoad, WhatAFileHoldsChoosesItsLoader) {
  TempDir dir;
  const ImagePtr picture = NoiseImage(8, 6, 3);
  const Bytes jpeg = EncodeJpeg(*picture), png = EncodePng(*picture),
              webp = EncodeWebp(*picture, {true, 0, false}), targa = EncodeTarga(*picture);
  GifPicture gif_picture;
  gif_picture.width = 8, gif_picture.height = 6;
  gif_picture.colours = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(9, 9, 9)};
  gif_picture.frames.push_back({0, 0, 8, 6, Bytes(48, 2), {}, false, -1, false});
  const Bytes gif = EncodeGif(gif_picture);
  const Bytes bmp = EncodeBmp(*picture);
  const Bytes tiff = EncodeTiff(*picture);
  TiffSamples tiff_samples;
  tiff_samples.width = 8, tiff_samples.height = 6, tiff_samples.big_endian = true;
  tiff_samples.values.assign(8 * 6 * 3, 99);
  const Bytes tiff_mm = EncodeTiff(tiff_samples);
  ASSERT_EQ(std::string(tiff_mm.begin(), tiff_mm.begin() + 4), std::string("MM\0*", 4));
  const Bytes heic = EncodeHeif(*picture), avif = EncodeHeif(*picture, {HeifLayout::Codec::kAv1});
  Bytes bmp_unknown_header = bmp;
  bmp_unknown_header[14] = 20;
  // The Targa 2.0 footer: extension and developer area offsets (none), the signature.
  Bytes footed = targa;
  const std::string signature("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);
  footed.insert(footed.end(), signature.begin(), signature.end());
  const Bytes png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes noise(4000);
  std::mt19937 random(15);
  for (uint8_t& byte : noise) byte = uint8_t(random());

  struct Case {
    const char* name;
    const Bytes& bytes;
    RowOpener open;       // the loader it must reach, or null when the load must fail
    std::string message;  // on the standard error stream; "*" for the library's own message
  } cases[] = {
      {"a.jpg", jpeg, OpenJpegRows, ""},
      {"Cat.JPG", jpeg, OpenJpegRows, ""},
      {"x.jPg", jpeg, OpenJpegRows, ""},
      {"photo.jpeg", jpeg, OpenJpegRows, ""},
      {"x.JPEG", jpeg, OpenJpegRows, ""},
      {"a.jpg.bak", jpeg, OpenJpegRows, ""},
      {"ajpg", jpeg, OpenJpegRows, ""},
      {"jpeg.tga", jpeg, OpenJpegRows, ""},
      {"shot.png", png, OpenPngRows, ""},
      {"shot.jpg", png, OpenPngRows, ""},
      {"anim.gif", gif, OpenGifRows, ""},
      {"anim.png", gif, OpenGifRows, ""},
      {"web.webp", webp, OpenWebpRows, ""},
      {"web.gif", webp, OpenWebpRows, ""},
      {"IMG_0001.HEIC", heic, OpenHeifRows, ""},
      {"IMG_0001.jpg", heic, OpenHeifRows, ""},
      {"photo.avif", avif, OpenHeifRows, ""},
      {"photo.png", avif, OpenHeifRows, ""},
      {"photo", avif, OpenHeifRows, ""},
      {"scan.tif", tiff, OpenTiffRows, ""},
      {"scan.jpg", tiff, OpenTiffRows, ""},
      {"fax", tiff_mm, OpenTiffRows, ""},
      {"Fax.TIFF", tiff_mm, OpenTiffRows, ""},
      {"scan.bmp", bmp, OpenBmpRows, ""},
      {"scan.png", bmp, OpenBmpRows, ""},
      {"scan.tga", bmp, OpenBmpRows, ""},
      {"a.tga", targa, OpenTargaRows, ""},
      {"Picture.TGA", targa, OpenTargaRows, ""},
      {"x.TgA", targa, OpenTargaRows, ""},
      {"footed.png", footed, OpenTargaRows, ""},
      {"footed", footed, OpenTargaRows, ""},
      {"targa.png", targa, nullptr, kNotAPicture},
      {"targa.jpg", targa, nullptr, kNotAPicture},
      {"a.targa", targa, nullptr, kNotAPicture},
      {"a.tga.bak", targa, nullptr, kNotAPicture},
      {"atga", targa, nullptr, kNotAPicture},
      {"random.jpg", noise, nullptr, kNotAPicture},
      {"unknown-header.bmp", bmp_unknown_header, nullptr, kNotAPicture},
      {"empty.jpg", {}, nullptr, kNotAPicture},
      {"empty.tga", {}, nullptr, ""},  // the Targa loader fails without a word
      {"signature.jpg", png_signature, nullptr, "*"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir.File(c.name), c.bytes));
    Stderr err;
    ImagePtr image = image_load(dir.File(c.name).c_str());
    const std::string text = err.Text();
    if (c.message == "*") {
      EXPECT_NE(text, "") << c.name;
    } else {
      EXPECT_EQ(text, c.message) << c.name;
    }
    if (c.open == nullptr) {
      EXPECT_EQ(image, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.name;
    ImagePtr direct = DecodePicture(c.bytes.data(), c.bytes.size(), c.open);
    ASSERT_NE(direct, nullptr) << c.name;
    EXPECT_TRUE(SamePixels(*image, *direct)) << c.name;
  }
  EXPECT_EQ(image_load(nullptr), nullptr);
  // A file that cannot be read is the caller's to report.
  Stderr err;
  EXPECT_EQ(image_load(dir.File("missing.png").c_str()), nullptr);
  EXPECT_EQ(err.Text(), "");
}

// A name of four characters has no room for an ending, even where such a file exists.
TEST(ImageLoad, ABareTgaNameIsNoEnding) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File(".tga"), EncodeTarga(*NoiseImage(2, 2, 1))));
  EXPECT_NE(image_load(dir.File(".tga").c_str()), nullptr);
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Stderr err;
  EXPECT_EQ(image_load(".tga"), nullptr);
  EXPECT_EQ(err.Text(), kNotAPicture);
  std::filesystem::current_path(previous);
}
