// The HEIF loader, on HEIC and AVIF files written by libheif's own encoders. Both are lossy, so
// every picture is checked pixel for pixel against libheif's own decoding of the same file
// (laid over white here), and colour for colour, loosely, against the picture that was encoded:
// a picture of large flat blocks, whose every block says where it came from.
#include "image/heif.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <algorithm>
#include <string>

#include "image/writers/heif_write.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Codec = HeifLayout::Codec;

ImagePtr Decode(const std::vector<uint8_t>& file) {
  return DecodeExactCopy(file, OpenHeifRows);
}

// libheif's own decoding of the primary image, its transformations applied, deeper samples
// brought to 8 bits, laid over white by the formula README states (or, for colours marked
// premultiplied, c + 255 - a).
ImagePtr Reference(const Bytes& file) {
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  ImagePtr picture;
  if (heif_context_read_from_memory(context, file.data(), file.size(), nullptr).code == 0 &&
      heif_context_get_primary_image_handle(context, &handle).code == 0) {
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->convert_hdr_to_8bit = 1;
    const heif_error decoded = heif_decode_image(
        handle, &image, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options);
    heif_decoding_options_free(options);
    if (decoded.code == 0) {
      int stride = 0;
      const uint8_t* plane =
          heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
      const bool premultiplied = heif_image_is_premultiplied_alpha(image);
      picture = MakeImage(
          heif_image_get_width(image, heif_channel_interleaved),
          heif_image_get_height(image, heif_channel_interleaved), [&](int x, int y) {
            const uint8_t* p = plane + size_t(y) * size_t(stride) + size_t(x) * (alpha ? 4 : 3);
            const uint32_t a = alpha ? p[3] : 255;
            auto over = [&](uint32_t c) {
              return premultiplied ? std::min(c + 255 - a, 255u)
                                   : (c * a + 255 * (255 - a) + 127) / 255;
            };
            return Rgb(over(p[0]), over(p[1]), over(p[2]));
          });
      heif_image_release(image);
    }
    heif_image_handle_release(handle);
  }
  heif_context_free(context);
  return picture;
}

// Flat blocks of 16 x 16 pixels in colours far apart, alpha steps across the blocks.
ImagePtr Blocks(int width, int height) {
  const uint32_t colours[] = {Rgb(220, 30, 30),  Rgb(30, 200, 40),  Rgb(40, 40, 210),
                              Rgb(230, 220, 40), Rgb(30, 200, 210), Rgb(200, 40, 200),
                              Rgb(20, 20, 20),   Rgb(235, 235, 235)};
  return MakeImage(width, height, [&](int x, int y) {
    const int block = (y / 16) * ((width + 15) / 16) + x / 16;
    const uint32_t alpha = 255 - uint32_t(block % 4) * 60;
    return alpha << 24 | colours[block % 8];
  });
}

// `want` (a pixel word, alpha on top) laid over white, as the loader must show it.
uint32_t Shown(uint32_t want, bool alpha) {
  if (!alpha) return want & 0xFFFFFF;
  const uint32_t a = want >> 24;
  auto over = [&](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return Rgb(over((want >> 16) & 255), over((want >> 8) & 255), over(want & 255));
}

void ExpectLikeReference(const Image* got, const Bytes& file, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  const ImagePtr ref = Reference(file);
  ASSERT_NE(ref, nullptr) << what;
  ASSERT_EQ(got->width, ref->width) << what;
  ASSERT_EQ(got->height, ref->height) << what;
  for (size_t i = 0; i < ref->pixel_count(); ++i) {
    ASSERT_EQ(got->pixels[i], ref->pixels[i]) << what << " at pixel " << i;
  }
}

// The centre of each block against the picture that was encoded, turned as the file says.
void ExpectBlocksSeen(const Image& got, const Image& source, int orientation, bool alpha,
                      const std::string& what) {
  const ImagePtr seen = SeenAs(source, orientation);
  ASSERT_EQ(got.width, seen->width) << what;
  ASSERT_EQ(got.height, seen->height) << what;
  for (int y = 8; y < got.height; y += 16) {
    for (int x = 8; x < got.width; x += 16) {
      const uint32_t want = Shown(seen->at(x, y), alpha), have = got.at(x, y);
      for (int shift : {16, 8, 0}) {
        const int d = int((have >> shift) & 255) - int((want >> shift) & 255);
        ASSERT_LE(std::abs(d), 24)
            << what << " at " << x << ", " << y << ": " << std::hex << have << " for " << want;
      }
    }
  }
}

}  // namespace

TEST(Heif, HeicAndAvifLoadAsLibheifDecodesThem) {
  struct Case {
    const char* what;
    int width, height;
    HeifLayout layout;
  } cases[] = {
      {"HEIC", 64, 48, {Codec::kHevc, 90, false, 1, false}},
      {"HEIC of odd sides", 37, 21, {Codec::kHevc, 90, false, 1, false}},
      {"HEIC with alpha", 64, 48, {Codec::kHevc, 90, true, 1, false}},
      {"AVIF", 64, 48, {Codec::kAv1, 90, false, 1, false}},
      {"AVIF of odd sides", 37, 21, {Codec::kAv1, 90, false, 1, false}},
      {"AVIF with alpha", 64, 48, {Codec::kAv1, 90, true, 1, false}},
      {"AVIF with premultiplied alpha", 64, 48, {Codec::kAv1, 90, true, 1, true}},
      {"HEIC of 10 bits", 64, 48, {Codec::kHevc, 90, false, 1, false, 10}},
      {"HEIC of 10 bits with alpha", 64, 48, {Codec::kHevc, 90, true, 1, false, 10}},
  };
  for (const Case& c : cases) {
    ImagePtr source = Blocks(c.width, c.height);
    if (c.layout.premultiplied) {
      // The colours stored already multiplied by their alpha.
      for (size_t i = 0; i < source->pixel_count(); ++i) {
        const uint32_t w = source->pixels[i], a = w >> 24;
        auto times = [&](uint32_t channel) { return (((w >> channel) & 255) * a + 127) / 255; };
        source->pixels[i] = a << 24 | Rgb(times(16), times(8), times(0));
      }
    }
    const Bytes file = EncodeHeif(*source, c.layout);
    ASSERT_TRUE(IsHeifStart(file.data(), file.size())) << c.what;
    Stderr err;
    const ImagePtr got = Decode(file);
    EXPECT_EQ(err.Text(), "") << c.what;
    ExpectLikeReference(got.get(), file, c.what);
    if (!c.layout.premultiplied) ExpectBlocksSeen(*got, *source, 1, c.layout.alpha, c.what);
  }
}

// The file's rotation and mirroring turn the picture as a photo viewer turns it.
TEST(Heif, TurnsThePictureAsTheFileSays) {
  const ImagePtr source = Blocks(64, 32);
  for (Codec codec : {Codec::kHevc, Codec::kAv1}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      HeifLayout layout;
      layout.codec = codec, layout.orientation = orientation;
      const Bytes file = EncodeHeif(*source, layout);
      const std::string what = std::string(codec == Codec::kHevc ? "HEIC" : "AVIF") +
                               ", orientation " + std::to_string(orientation);
      const ImagePtr got = Decode(file);
      ExpectLikeReference(got.get(), file, what);
      ExpectBlocksSeen(*got, *source, orientation, false, what);
    }
  }
}

// A picture stored as a grid of separately coded tiles, as phones store their photos, loads
// whole, its last tiles cropped, also when a single tile reaches far past the picture (libheif's
// own writer codes small pictures so). A damaged tile fails the file with libheif's word, or
// decodes as its codec repairs it.
TEST(Heif, GridsLoadAsLibheifDecodesThem) {
  struct Case {
    const char* what;
    int width, height;
    HeifGridLayout grid;
  } cases[] = {
      {"3 x 2 tiles", 150, 100, {64, 64}},
      {"24 x 16 in one tile of 512 x 512", 24, 16, {512, 512}},
  };
  for (Codec codec : {Codec::kHevc, Codec::kAv1}) {
    HeifLayout layout;
    layout.codec = codec;
    const std::string name = codec == Codec::kHevc ? "HEIC, " : "AVIF, ";
    for (const Case& c : cases) {
      const ImagePtr source = Blocks(c.width, c.height);
      const Bytes file = EncodeHeifGrid(*source, c.grid, layout);
      const ImagePtr got = Decode(file);
      ExpectLikeReference(got.get(), file, name + c.what);
      ExpectBlocksSeen(*got, *source, 1, false, name + c.what);
    }
    HeifGridLayout broken = {64, 64};
    broken.broken_tile = 4;
    const Bytes damaged = EncodeHeifGrid(*Blocks(150, 100), broken, layout);
    Stderr err;
    const ImagePtr repaired = Decode(damaged);
    const std::string text = err.Text();
    if (repaired) {
      ExpectLikeReference(repaired.get(), damaged, name + "a damaged tile");
    } else {
      EXPECT_EQ(text.rfind("libheif error: ", 0), 0u) << name << text;
    }
  }
}

// A damaged grid whose tiles overlap, each pasted over part of the one before, is the same
// picture every time it is opened: the tiles are pasted in their order, not as threads finish.
TEST(Heif, OverlappingTilesGiveTheSamePictureEveryTime) {
  HeifGridLayout grid;  // tiles of 64 x 64 declared 32 wide: 8 a row, on a canvas of 288 x 128
  grid.declared_tile_width = 32;
  const Bytes file = EncodeHeifGrid(*Blocks(512, 128), grid);
  const ImagePtr first = Decode(file);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->width, 288);
  for (int again = 2; again <= 10; ++again) {
    const ImagePtr got = Decode(file);
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(std::equal(first->pixels.get(), first->pixels.get() + first->pixel_count(),
                           got->pixels.get()))
        << "decoding " << again;
  }
}

// A file libheif cannot read or decode is refused with its word for it; a stored size of no
// pixels or beyond the cap, before anything is decoded and without a word. So is a file that
// holds a picture larger than it declares, which libheif would decode whole before cropping it:
// a grid's canvas, or a tile's coded picture, beyond the declared size, refused before any
// decoding with libheif's word.
TEST(Heif, RefusesWhatItCannotDecode) {
  const Bytes good = EncodeHeif(*Blocks(64, 48));
  auto with_ispe = [&](uint32_t width, uint32_t height) {
    Bytes file = good;
    // ispe: size (4), "ispe", version and flags (4), width (4), height (4), big-endian.
    for (size_t at = 4; at + 16 <= file.size(); ++at) {
      if (std::string(file.begin() + long(at), file.begin() + long(at) + 4) != "ispe") continue;
      for (int k = 0; k < 4; ++k) {
        file[at + 8 + size_t(k)] = uint8_t(width >> (24 - 8 * k));
        file[at + 12 + size_t(k)] = uint8_t(height >> (24 - 8 * k));
      }
    }
    return file;
  };
  Bytes damaged = good;
  // The coded picture is the file's last box; damage the middle of it.
  for (size_t i = damaged.size() - 300; i < damaged.size() - 100; ++i) damaged[i] ^= 0x5A;
  struct Case {
    const char* what;
    Bytes file;
    bool says;
  } cases[] = {
      {"cut in its picture", Bytes(good.begin(), good.end() - long(good.size() / 3)), true},
      {"the ftyp box alone", Bytes(good.begin(), good.begin() + 24), true},
      {"16385 x 16384 stored", with_ispe(16385, 16384), true},  // libheif's limit, set to the cap
      {"no pixels stored", with_ispe(0, 48), false},
      {"a grid canvas of 1024 x 64 declared as 64 x 64",
       EncodeHeifGrid(*Blocks(1024, 64), {64, 64, 64, 64}), true},
      {"24 x 16 in a tile coded as 1024 x 1024", EncodeHeifGrid(*Blocks(24, 16), {1024, 1024}),
       true},
      {"24 x 16 in an AV1 tile coded as 1024 x 1024",
       EncodeHeifGrid(*Blocks(24, 16), {1024, 1024}, {Codec::kAv1}), true},
  };
  for (const auto& c : cases) {
    ExpectRefused(c.file, OpenHeifRows, c.what, c.says ? "libheif error: " : nullptr);
  }
  // Damaged coded data either fails with libheif's word or decodes as the decoder repairs it.
  Stderr err;
  const ImagePtr repaired = Decode(damaged);
  const std::string text = err.Text();
  if (repaired) {
    ExpectLikeReference(repaired.get(), damaged, "damaged");
  } else {
    EXPECT_EQ(text.rfind("libheif error: ", 0), 0u) << text;
  }
}

TEST(Heif, KnownByTheBrandsOfItsFtypBox) {
  auto ftyp = [](std::string major, std::vector<std::string> compatible, uint32_t size = 0) {
    Bytes box = {0, 0, 0, 0, 'f', 't', 'y', 'p'};
    box.insert(box.end(), major.begin(), major.end());
    box.insert(box.end(), {0, 0, 0, 0});
    for (const std::string& brand : compatible) box.insert(box.end(), brand.begin(), brand.end());
    if (size == 0) size = uint32_t(box.size());
    box[3] = uint8_t(size), box[2] = uint8_t(size >> 8);
    box.insert(box.end(), {0, 0, 0, 8, 'm', 'e', 't', 'a'});
    return box;
  };
  struct Case {
    const char* what;
    Bytes head;
    bool known;
  } cases[] = {
      {"heic", ftyp("heic", {"mif1", "heic"}), true},
      {"heix", ftyp("heix", {}), true},
      {"hevc", ftyp("hevc", {}), true},
      {"heim", ftyp("heim", {}), true},
      {"heis", ftyp("heis", {}), true},
      {"mif1", ftyp("mif1", {"miaf"}), true},
      {"msf1", ftyp("msf1", {}), true},
      {"avif", ftyp("avif", {"mif1", "miaf", "MA1B"}), true},
      {"avis", ftyp("avis", {}), true},
      {"avif among the compatible", ftyp("isom", {"iso2", "avif"}), true},
      {"an MP4 video", ftyp("isom", {"iso2", "avc1", "mp41"}), false},
      {"a JPEG 2000", ftyp("jp2 ", {"jp2 "}), false},
      {"avif beyond the box's end", ftyp("isom", {"iso2", "avif"}, 20), false},
      {"no ftyp box", {0, 0, 0, 16, 'm', 'o', 'o', 'v', 'h', 'e', 'i', 'c'}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsHeifStart(c.head.data(), c.head.size()), c.known) << c.what;
}
