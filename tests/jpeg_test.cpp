// The JPEG loader. Every fixture is written by libjpeg's own compressor, and every picture we
// load is checked twice: pixel for pixel against the library's own reading of the same bytes
// (its memory source, its default parameters), and colour for colour against the picture
// that was compressed.
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <string>

#include "image/jpeg.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

namespace {

using Colours = JpegLayout::Colours;

// What the library itself makes of a file: its output components, row after row.
struct Reference {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int components = 0;
  bool adobe = false;
  std::vector<uint8_t> samples;
};

struct QuietErrors {
  jpeg_error_mgr pub;
  std::jmp_buf escape;
};

[[noreturn]] void ReferenceErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<QuietErrors*>(cinfo->err)->escape, 1);
}
void IgnoreMessage(j_common_ptr, int) {}

void ReferenceRead(jpeg_decompress_struct& cinfo, const std::vector<uint8_t>& file,
                   Reference& ref) {
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  ref.width = cinfo.output_width;
  ref.height = cinfo.output_height;
  ref.components = cinfo.output_components;
  ref.adobe = cinfo.saw_Adobe_marker;
  const size_t stride = size_t(ref.width) * size_t(ref.components);
  ref.samples.resize(stride * ref.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = ref.samples.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
}

bool ReferenceRun(jpeg_decompress_struct& cinfo, QuietErrors& errors,
                  const std::vector<uint8_t>& file, Reference& ref) {
  if (setjmp(errors.escape) != 0) return false;
  jpeg_create_decompress(&cinfo);
  ReferenceRead(cinfo, file, ref);
  return true;
}

Reference ReferenceDecode(const std::vector<uint8_t>& file) {
  Reference ref;
  jpeg_decompress_struct cinfo{};
  QuietErrors errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = ReferenceErrorExit;
  errors.pub.emit_message = IgnoreMessage;
  ref.ok = ReferenceRun(cinfo, errors, file, ref);
  jpeg_destroy_decompress(&cinfo);
  return ref;
}

// The pixel word for the reference's pixel i. CMYK: light = (1 - ink)(1 - black), with
// Adobe files storing 1 - ink.
uint32_t ReferenceWord(const Reference& ref, size_t i) {
  const uint8_t* p = &ref.samples[i * size_t(ref.components)];
  switch (ref.components) {
    case 1:
      return Rgb(p[0], p[0], p[0]);
    case 3:
      return Rgb(p[0], p[1], p[2]);
    default: {
      double light[4];
      for (int c = 0; c < 4; ++c) light[c] = (ref.adobe ? p[c] : 255 - p[c]) / 255.0;
      auto channel = [&](int c) { return uint32_t(std::lround(light[c] * light[3] * 255)); };
      return Rgb(channel(0), channel(1), channel(2));
    }
  }
}

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenJpegRows);
}

void ExpectLikeReference(const Image& got, const std::vector<uint8_t>& file,
                         const std::string& what) {
  const Reference ref = ReferenceDecode(file);
  ASSERT_TRUE(ref.ok) << what;
  ASSERT_EQ(uint32_t(got.width), ref.width) << what;
  ASSERT_EQ(uint32_t(got.height), ref.height) << what;
  for (size_t i = 0; i < got.pixel_count(); ++i) {
    ASSERT_EQ(got.pixels[i], ReferenceWord(ref, i)) << what << " at pixel " << i;
  }
}

// Smooth colours, as in a photograph: red across, green down, blue diagonal, with a fine
// texture on top so that the files are not all tiny.
ImagePtr Scene(int width, int height) {
  return MakeImage(width, height, [=](int x, int y) {
    const int texture = int((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 13 & 7) - 4;
    const uint32_t r = uint32_t(40 + 200 * x / std::max(width - 1, 1) + texture);
    const uint32_t g = uint32_t(30 + 180 * y / std::max(height - 1, 1) - texture);
    return Rgb(r, g, (r + 2 * g) / 3);
  });
}

uint32_t Luma(uint32_t word) {
  const uint32_t r = (word >> 16) & 255, g = (word >> 8) & 255, b = word & 255;
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// Largest difference of any channel between what was compressed and what came back.
int ColourError(const Image& got, const Image& source, bool grey) {
  int worst = 0;
  for (size_t i = 0; i < source.pixel_count(); ++i) {
    const uint32_t want = grey ? Luma(source.pixels[i]) * 0x010101u : source.pixels[i];
    for (int shift : {0, 8, 16}) {
      const int d = int((got.pixels[i] >> shift) & 255) - int((want >> shift) & 255);
      worst = std::max(worst, std::abs(d));
    }
  }
  return worst;
}

// Offset of the first marker segment `code` (its 0xFF byte), walking the segments from the
// start of the file; 0 when there is none before the scan.
size_t FindMarker(const std::vector<uint8_t>& file, uint8_t code) {
  size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    if (file[at + 1] == code) return at;
    if (file[at + 1] == 0xDA) break;  // start of scan
    at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
  }
  return 0;
}

// A file padded with a comment segment to exactly `size` bytes.
std::vector<uint8_t> PaddedTo(const Image& picture, size_t size) {
  const size_t bare = EncodeJpeg(picture).size();
  JpegLayout layout;
  layout.comment_size = size - bare - 4;  // marker and length take four bytes
  return EncodeJpeg(picture, layout);
}

}  // namespace

// Every kind of file we load, small and large, against the library's reading and against the
// picture that was compressed.
TEST(Jpeg, DecodesLikeTheLibraryAndKeepsTheColours) {
  struct Case {
    const char* what;
    int width, height;
    JpegLayout layout;
    size_t min_size, max_size;  // the file must be what the case says it is
  };
  auto with = [](Colours colours, bool progressive = false, unsigned restarts = 0) {
    JpegLayout layout;
    layout.colours = colours;
    layout.progressive = progressive;
    layout.restart_interval = restarts;
    return layout;
  };
  JpegLayout plain_cmyk = with(Colours::kCmyk);
  plain_cmyk.adobe_marker = false;
  JpegLayout long_comment;
  long_comment.comment_size = 65533;  // skipped across sixteen buffer loads
  const size_t kBuffer = 4096;

  const Case cases[] = {
      {"small colour", 24, 16, {}, 0, kBuffer},
      {"large colour", 640, 480, {}, 4 * kBuffer, SIZE_MAX},
      {"large progressive", 1024, 768, with(Colours::kYCbCr, true), 4 * kBuffer, SIZE_MAX},
      {"one pixel", 1, 1, {}, 0, kBuffer},
      {"odd sizes", 37, 19, {}, 0, SIZE_MAX},
      {"one column", 1, 29, {}, 0, SIZE_MAX},
      {"greyscale", 400, 300, with(Colours::kGreyscale), kBuffer, SIZE_MAX},
      {"progressive greyscale", 61, 47, with(Colours::kGreyscale, true), 0, SIZE_MAX},
      {"stored RGB", 200, 150, with(Colours::kRgb), kBuffer, SIZE_MAX},
      {"Adobe CMYK", 150, 100, with(Colours::kCmyk), kBuffer, SIZE_MAX},
      {"plain CMYK", 50, 40, plain_cmyk, 0, SIZE_MAX},
      {"YCCK", 150, 100, with(Colours::kYcck), kBuffer, SIZE_MAX},
      {"progressive CMYK", 70, 50, with(Colours::kCmyk, true), 0, SIZE_MAX},
      {"restart markers", 300, 200, with(Colours::kYCbCr, false, 3), kBuffer, SIZE_MAX},
      {"progressive with restarts", 300, 200, with(Colours::kYCbCr, true, 1), kBuffer, SIZE_MAX},
      {"long comment", 40, 30, long_comment, 65533, SIZE_MAX},
  };
  for (const Case& c : cases) {
    ImagePtr source = Scene(c.width, c.height);
    const std::vector<uint8_t> file = EncodeJpeg(*source, c.layout);
    ASSERT_GE(file.size(), c.min_size) << c.what;
    ASSERT_LE(file.size(), c.max_size) << c.what;

    Stderr err;
    ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << c.what;  // a whole file gives no warning
    ASSERT_NE(got, nullptr) << c.what;
    ExpectLikeReference(*got, file, c.what);  // also: every top byte is 0
    // A swapped channel or an ink taken the wrong way round is off by a hundred or more.
    EXPECT_LE(ColourError(*got, *source, c.layout.colours == Colours::kGreyscale), 16) << c.what;
  }
}

TEST(Jpeg, PureColoursStayPure) {
  for (Colours colours : {Colours::kYCbCr, Colours::kCmyk, Colours::kYcck}) {
    for (uint32_t colour : {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(0, 0, 0)}) {
      JpegLayout layout;
      layout.colours = colours;
      ImagePtr got =
          Decode(EncodeJpeg(*MakeImage(32, 32, [=](int, int) { return colour; }), layout));
      ASSERT_NE(got, nullptr);
      for (size_t i = 0; i < got->pixel_count(); ++i) {
        for (int shift : {0, 8, 16}) {
          const int want = int((colour >> shift) & 255),
                    have = int((got->pixels[i] >> shift) & 255);
          ASSERT_LE(std::abs(have - want), 3)
              << int(colours) << " colour " << std::hex << colour << " got " << got->pixels[i];
        }
      }
    }
  }
}

// The file's end falls at every place in and around the 4096-byte buffer loads: the last
// load may be full, one byte, or a part of the end-of-image marker.
TEST(Jpeg, FileEndsAtAnyPointOfTheBuffer) {
  ImagePtr source = Scene(48, 40);
  for (size_t size : {4095, 4096, 4097, 4098, 8192, 8193}) {
    const std::vector<uint8_t> file = PaddedTo(*source, size);
    ASSERT_EQ(file.size(), size);
    Stderr err;
    ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << size;  // a whole file gives no warning
    ASSERT_NE(got, nullptr) << size;
    ExpectLikeReference(*got, file, std::to_string(size) + " bytes");
  }
}

// Cut anywhere, a file either fails or loads as the library finishes it, with its warning.
TEST(Jpeg, TruncatedFilesLoadAsTheLibraryFinishesThem) {
  JpegLayout layout;
  layout.restart_interval = 4;
  const std::vector<uint8_t> file = EncodeJpeg(*Scene(640, 400), layout);
  ASSERT_GT(file.size(), 3 * 4096u);
  const size_t scan = FindMarker(file, 0xDA);
  ASSERT_GT(scan, 0u);
  // Once the scan header is in, the library knows the picture and fills in what is missing.
  const size_t scan_data = scan + 2 + (size_t(file[scan + 2]) << 8 | file[scan + 3]);

  std::vector<size_t> cuts = {
      0, 1, 2, 3, scan, scan_data - 1, scan_data, file.size() - 2, file.size() - 1};
  for (size_t cut = 5; cut < file.size(); cut += 149) cuts.push_back(cut);
  for (size_t cut : {4096, 8192, 12288}) cuts.insert(cuts.end(), {cut - 1, cut, cut + 1});

  for (size_t cut : cuts) {
    const std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
    const std::string what = "cut at " + std::to_string(cut);
    Stderr err;
    ImagePtr got = Decode(part);
    const std::string message = err.Text();
    if (cut <= scan) {
      EXPECT_EQ(got, nullptr) << what;
    } else if (cut >= scan_data) {
      EXPECT_NE(got, nullptr) << what << ": " << message;
    }
    EXPECT_EQ(ReferenceDecode(part).ok, got != nullptr) << what;
    if (got) {
      ExpectLikeReference(*got, part, what);
      EXPECT_EQ(message, "Premature end of JPEG file\n") << what;
    } else {
      EXPECT_NE(message, "") << what;
    }
  }
  // Without its end-of-image marker alone, nothing of the picture is missing.
  ImagePtr whole = Decode(file);
  ImagePtr cut = Decode(std::vector<uint8_t>(file.begin(), file.end() - 2));
  ASSERT_NE(cut, nullptr);
  for (size_t i = 0; i < whole->pixel_count(); ++i) ASSERT_EQ(cut->pixels[i], whole->pixels[i]);
}

// Damage the library steps over with a warning: a restart marker out of sequence is found
// again through the resynchronisation, a damaged stretch of data decodes as garbage.
TEST(Jpeg, DamagedDataLoadsAsTheLibraryRepairsIt) {
  JpegLayout layout;
  layout.restart_interval = 2;
  const std::vector<uint8_t> file = EncodeJpeg(*Scene(160, 96), layout);
  std::vector<size_t> restarts;
  for (size_t i = FindMarker(file, 0xDA); i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7) restarts.push_back(i);
  }
  ASSERT_GE(restarts.size(), 10u);

  std::vector<uint8_t> wrong_number = file;
  wrong_number[restarts[4] + 1] = uint8_t(0xD0 + (wrong_number[restarts[4] + 1] - 0xD0 + 3) % 8);
  std::vector<uint8_t> lost_marker = file;
  lost_marker[restarts[6] + 1] = 0x00;  // a stuffed 0xFF byte instead of a marker
  std::vector<uint8_t> garbled = file;
  for (size_t i = restarts[2] + 10; i < restarts[2] + 40; ++i) garbled[i] ^= 0x5A;

  for (const auto& [what, damaged] :
       {std::pair{"restart number", wrong_number}, std::pair{"restart marker lost", lost_marker},
        std::pair{"garbled data", garbled}}) {
    Stderr err;
    ImagePtr got = Decode(damaged);
    const std::string message = err.Text();
    ASSERT_NE(got, nullptr) << what << ": " << message;
    EXPECT_NE(message.find("Corrupt JPEG data"), std::string::npos) << what << ": " << message;
    ExpectLikeReference(*got, damaged, what);
  }
}

TEST(Jpeg, RefusesWhatItCannotDecode) {
  const std::vector<uint8_t> good = EncodeJpeg(*Scene(16, 16));
  const size_t sof = FindMarker(good, 0xC0);
  ASSERT_GT(sof, 0u);
  // The frame header: length (2), precision (1), height (2), width (2), components.
  auto with_sof = [&](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> file = good;
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(sof + offset));
    return file;
  };
  JpegLayout two;
  two.colours = Colours::kTwoComponents;
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string message;  // the library's, or "" for a refusal of our own (no message)
  } cases[] = {
      {"empty file", {}, "Empty input file\n"},
      {"a PNG file", png, "Not a JPEG file: starts with 0x89 0x50\n"},
      {"a Targa file", EncodeTarga(*Scene(4, 4)), "Not a JPEG file: starts with 0x00 0x00\n"},
      {"start of image alone",
       {0xFF, 0xD8},
       "Premature end of JPEG file\nJPEG datastream contains no image\n"},
      {"differential process", with_sof(1, {0xC5}), "Unsupported JPEG process: SOF type 0xc5\n"},
      {"12-bit samples", with_sof(4, {12}), "Unsupported JPEG data precision 12\n"},
      {"two components", EncodeJpeg(*Scene(16, 16), two), "Unsupported color conversion request\n"},
      {"65500 x 65500 declared", with_sof(5, {0xFF, 0xDC, 0xFF, 0xDC}), ""},
      {"one pixel over the limit", with_sof(5, {0x40, 0x01, 0x40, 0x00}), ""},  // 16385 x 16384
  };
  for (const Case& c : cases) {
    Stderr err;
    EXPECT_EQ(Decode(c.file), nullptr) << c.what;
    EXPECT_EQ(err.Text(), c.message) << c.what;
  }
  Stderr err;
  EXPECT_EQ(DecodePicture(nullptr, 0, OpenJpegRows), nullptr);
  EXPECT_EQ(err.Text(), "Empty input file\n");
}

namespace {

// The library's own reading of `file`, turned by `orientation` as a photo viewer turns it.
void ExpectTurnedReference(const Image& got, const std::vector<uint8_t>& file, int orientation,
                           const std::string& what) {
  const Reference ref = ReferenceDecode(file);
  ASSERT_TRUE(ref.ok) << what;
  const ImagePtr stored = MakeImage(int(ref.width), int(ref.height), [&](int x, int y) {
    return ReferenceWord(ref, size_t(y) * ref.width + size_t(x));
  });
  const ImagePtr seen = SeenAs(*stored, orientation);
  ASSERT_EQ(got.width, seen->width) << what;
  ASSERT_EQ(got.height, seen->height) << what;
  for (size_t i = 0; i < seen->pixel_count(); ++i) {
    ASSERT_EQ(got.pixels[i], seen->pixels[i]) << what << " at pixel " << i;
  }
}

std::vector<uint8_t> WithExif(const Image& picture, std::vector<std::vector<uint8_t>> app1) {
  JpegLayout layout;
  layout.app1 = std::move(app1);
  return EncodeJpeg(picture, layout);
}

}  // namespace

// A photo is seen the right way up: each orientation its EXIF block gives turns the library's
// own decoding, of a picture whose sides differ so that a turn cannot pass for another.
TEST(Jpeg, TurnsThePhotoByItsExifOrientation) {
  const ImagePtr picture = Scene(37, 23);
  for (bool big_endian : {false, true}) {
    for (int orientation = 0; orientation <= 9; ++orientation) {
      const std::vector<uint8_t> file = WithExif(*picture, {ExifBlock(orientation, big_endian)});
      const std::string what = "orientation " + std::to_string(orientation) +
                               (big_endian ? ", big-endian" : ", little-endian");
      Stderr err;
      const ImagePtr got = Decode(file);
      EXPECT_EQ(err.Text(), "") << what;
      ASSERT_NE(got, nullptr) << what;
      ExpectTurnedReference(*got, file, orientation >= 1 && orientation <= 8 ? orientation : 1,
                            what);
    }
  }
  ASSERT_EQ(ExifBlock(6).size(), ExifBlockLayout::kEnd);
}

// A damaged EXIF block never stops the photo, and an Orientation tag that can still be read
// counts; one that cannot leaves the photo as stored.
TEST(Jpeg, ADamagedExifBlockNeverStopsThePhoto) {
  using L = ExifBlockLayout;
  const std::vector<uint8_t> block = ExifBlock(6);
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> changed = block;
    std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
    return changed;
  };
  auto cut = [&](size_t length) {
    return std::vector<uint8_t>(block.begin(), block.begin() + long(length));
  };
  const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta/>";
  const std::vector<uint8_t> xmp_block(xmp.begin(), xmp.end());
  const std::vector<uint8_t> header_alone = {'E', 'x', 'i', 'f', 0, 0};

  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> app1;
    int seen;  // the orientation the photo must be seen in
  } cases[] = {
      {"cut after the Orientation entry", {cut(L::kOrientationEntry + 12)}, 6},
      {"cut inside the Orientation entry", {cut(L::kOrientationEntry + 10)}, 1},
      {"cut in the TIFF header", {cut(L::kIfd0Offset + 2)}, 1},
      {"the header alone", {header_alone}, 1},
      {"IFD0 beyond the block", {patched(L::kIfd0Offset, {0xFF, 0xFF, 0, 0})}, 1},
      {"an unknown byte order", {patched(L::kByteOrder, {'X', 'X'})}, 1},
      {"65535 entries declared", {patched(L::kIfd0, {0xFF, 0xFF})}, 6},
      {"Make's text beyond the block", {patched(L::kEntry + 8, {0xF0, 0xFF, 0, 0})}, 6},
      {"the EXIF directory beyond the block", {patched(L::kEntry + 36 + 8, {0xF0, 0xFF, 0, 0})}, 6},
      {"Orientation 0", {ExifBlock(0)}, 1},
      {"Orientation 9", {ExifBlock(9)}, 1},
      {"Orientation 65535", {ExifBlock(65535)}, 1},
      {"Orientation stored as a LONG, as libexif corrects it",
       {patched(L::kOrientationEntry + 2, {4, 0})},
       6},
      {"Orientation stored as text", {patched(L::kOrientationEntry + 2, {2, 0})}, 1},
      {"Orientation of no values", {patched(L::kOrientationEntry + 4, {0, 0, 0, 0})}, 1},
      {"not an EXIF block", {patched(0, {'E', 'x', 'i', 'g'})}, 1},
      {"an XMP segment before it", {xmp_block, block}, 6},
      {"a second EXIF block after it", {ExifBlock(3), block}, 3},
  };
  const ImagePtr picture = Scene(29, 17);
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = WithExif(*picture, c.app1);
    Stderr err;
    const ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << c.what;
    ASSERT_NE(got, nullptr) << c.what;
    ExpectTurnedReference(*got, file, c.seen, c.what);
  }
}
