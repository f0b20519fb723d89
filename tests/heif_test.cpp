// The HEIF loader, on HEIC and AVIF files written by libheif's own encoders. Both are lossy, so
// every picture is checked pixel for pixel against libheif's own decoding of the same file
// (laid over white here), and colour for colour, loosely, against the picture that was encoded:
// a picture of large flat blocks, whose every block says where it came from.
#include "image/heif.h"
#include "image/heif_extent.h"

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
      EXPECT_TRUE(text.rfind("libheif error: ", 0) == 0 || text.rfind("HEIF error: ", 0) == 0)
          << name << text;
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
// a grid's canvas, or a tile's coded picture, beyond the declared size, refused with our own
// word, before libheif decodes anything, whichever libheif the machine has (Debian 12's as
// released decodes such a tile).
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
  const char* const kLibheif = "libheif error: ";
  struct Case {
    const char* what;
    Bytes file;
    const char* says;
  } cases[] = {
      {"cut in its picture", Bytes(good.begin(), good.end() - long(good.size() / 3)), kLibheif},
      {"the ftyp box alone", Bytes(good.begin(), good.begin() + 24), kLibheif},
      {"16385 x 16384 stored", with_ispe(16385, 16384), kLibheif},  // libheif's limit: the cap
      {"no pixels stored", with_ispe(0, 48), nullptr},
      {"a grid canvas of 1024 x 64 declared as 64 x 64",
       EncodeHeifGrid(*Blocks(1024, 64), {64, 64, 64, 64}),
       "HEIF error: a grid canvas of 1024 x 64 in a picture of 64 x 64\n"},
      {"24 x 16 in a tile coded as 1024 x 1024", EncodeHeifGrid(*Blocks(24, 16), {1024, 1024}),
       "HEIF error: a picture coded as 1024 x 1024 in a picture of 24 x 16\n"},
      {"24 x 16 in an AV1 tile coded as 1024 x 1024",
       EncodeHeifGrid(*Blocks(24, 16), {1024, 1024}, {Codec::kAv1}),
       "HEIF error: a picture coded as 1024 x 1024 in a picture of 24 x 16\n"},
  };
  for (const auto& c : cases) ExpectRefused(c.file, OpenHeifRows, c.what, c.says);
  // Damaged coded data either fails with libheif's word or ours, or decodes as the decoder
  // repairs it.
  Stderr err;
  const ImagePtr repaired = Decode(damaged);
  const std::string text = err.Text();
  if (repaired) {
    ExpectLikeReference(repaired.get(), damaged, "damaged");
  } else {
    EXPECT_TRUE(text.rfind(kLibheif, 0) == 0 || text.rfind("HEIF error: ", 0) == 0) << text;
  }
}

namespace {

// HEIF files put together box by box, for what no encoder writes: HEVC parameter sets and AV1
// sequence headers stating sizes of their own, grids of many references, derivations in a
// circle. Every item's data lies in the idat box.
Bytes Big(uint64_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes MakeBox(const char* type, const Bytes& body) {
  return Cat({Big(body.size() + 8, 4), Bytes(type, type + 4), body});
}
Bytes MakeFullBox(const char* type, int version, const Bytes& body) {
  return MakeBox(type, Cat({Big(uint64_t(version) << 24, 4), body}));
}

class BitWriter {
 public:
  BitWriter& Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      const uint64_t bit = i < 64 ? (value >> i) & 1 : 0;  // a long run of zeros
      bytes_.back() |= uint8_t(bit << (7 - used_ % 8));
      ++used_;
    }
    return *this;
  }
  BitWriter& ExpGolomb(uint64_t value) {
    int bits = 0;
    while ((value + 1) >> (bits + 1) != 0) ++bits;
    return Put(0, bits).Put(value + 1, bits + 1);
  }
  Bytes Done() {
    Put(1, 1);  // the stop bit
    return bytes_;
  }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// An H.265 sequence parameter set NAL unit (its two-byte header first) for a picture of
// `width` x `height`, with `sub_layers` - 1 sub-layers each stating its profile and level; its
// long runs of zeros escaped as H.265 escapes them.
Bytes Sps(uint64_t width, uint64_t height, int sub_layers = 1) {
  BitWriter b;
  b.Put(0, 4).Put(uint64_t(sub_layers - 1), 3).Put(1, 1).Put(0, 88).Put(90, 8);
  for (int i = 0; i < sub_layers - 1; ++i) b.Put(3, 2);
  if (sub_layers > 1) b.Put(0, 2 * (8 - (sub_layers - 1)));
  for (int i = 0; i < sub_layers - 1; ++i) b.Put(0, 88).Put(90, 8);
  const Bytes rbsp = b.ExpGolomb(0).ExpGolomb(1).ExpGolomb(width).ExpGolomb(height).Done();
  Bytes nal = {0x42, 0x01};
  int zeros = 0;
  for (uint8_t byte : rbsp) {
    if (zeros == 2 && byte <= 3) nal.push_back(3), zeros = 0;
    nal.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return nal;
}

Bytes HvcC(std::initializer_list<Bytes> parameter_sets) {
  Bytes body(22, 0);
  body[0] = 1;
  body[21] = 3;  // four-byte lengths
  body.push_back(uint8_t(parameter_sets.size()));
  for (const Bytes& nal : parameter_sets) {
    body = Cat({body, {0x80 | 33}, Big(1, 2), Big(nal.size(), 2), nal});
  }
  return MakeBox("hvcC", body);
}

// NAL units as libheif hands them to the decoder: each after its length in four bytes.
Bytes Units(std::initializer_list<Bytes> nals) {
  Bytes out;
  for (const Bytes& nal : nals) out = Cat({out, Big(nal.size(), 4), nal});
  return out;
}

// An AV1 sequence header OBU, with its size, for frames of at most `width` x `height`: the
// reduced header of a still picture, or a full one with timing, a decoder model and two
// operating points.
Bytes SequenceHeader(uint64_t width, uint64_t height, bool reduced) {
  BitWriter b;
  b.Put(0, 3).Put(1, 1).Put(reduced ? 1 : 0, 1);
  if (reduced) {
    b.Put(8, 5);
  } else {
    b.Put(1, 1).Put(1, 32).Put(30, 32).Put(1, 1).ExpGolomb(4);  // timing, one picture in 5
    b.Put(1, 1).Put(9, 5).Put(1, 32).Put(4, 5).Put(4, 5);       // the decoder model
    b.Put(1, 1).Put(1, 5);                                      // display delays; two points
    for (int point = 0; point < 2; ++point) {
      b.Put(0x101, 12).Put(9, 5).Put(0, 1);  // level 9, so a tier bit
      b.Put(1, 1).Put(123, 10).Put(456, 10).Put(0, 1);
      b.Put(1, 1).Put(3, 4);
    }
  }
  b.Put(15, 4).Put(15, 4).Put(width - 1, 16).Put(height - 1, 16);
  const Bytes payload = b.Done();
  return Cat({{0x0A, uint8_t(payload.size())}, payload});
}

Bytes Av1C(const Bytes& obus) {
  return MakeBox("av1C", Cat({{0x81, 0x08, 0x0C, 0x00}, obus}));
}

Bytes Ispe(uint32_t width, uint32_t height) {
  return MakeFullBox("ispe", 0, Cat({Big(width, 4), Big(height, 4)}));
}

// A grid's description: rows and columns, then its canvas in 16 bits.
Bytes GridOf(int rows, int columns, uint32_t width, uint32_t height) {
  return Cat({{0, 0, uint8_t(rows - 1), uint8_t(columns - 1)}, Big(width, 2), Big(height, 2)});
}

struct TestItem {
  uint16_t id;
  const char* type;
  Bytes data;
  std::vector<Bytes> properties;
};
struct TestReference {
  const char* type;
  uint16_t from;
  std::vector<uint16_t> to;
};

Bytes MakeHeif(const std::vector<TestItem>& items, const std::vector<TestReference>& references) {
  Bytes infos, locations, properties, associations, idat;
  int property_count = 0;
  for (const TestItem& item : items) {
    infos =
        Cat({infos,
             MakeFullBox("infe", 2,
                         Cat({Big(item.id, 2), Big(0, 2), Bytes(item.type, item.type + 4), {0}}))});
    locations = Cat({locations, Big(item.id, 2), Big(1, 2), Big(0, 2), Big(1, 2),
                     Big(idat.size(), 4), Big(item.data.size(), 4)});
    idat = Cat({idat, item.data});
    associations = Cat({associations, Big(item.id, 2), {uint8_t(item.properties.size())}});
    for (const Bytes& property : item.properties) {
      properties = Cat({properties, property});
      associations.push_back(uint8_t(0x80 | ++property_count));
    }
  }
  Bytes links;
  for (const TestReference& r : references) {
    Bytes to;
    for (uint16_t id : r.to) to = Cat({to, Big(id, 2)});
    links = Cat({links, MakeBox(r.type, Cat({Big(r.from, 2), Big(r.to.size(), 2), to}))});
  }
  const Bytes meta = MakeFullBox(
      "meta", 0,
      Cat({MakeFullBox("hdlr", 0, Cat({Big(0, 4), {'p', 'i', 'c', 't'}, Bytes(13, 0)})),
           MakeFullBox("pitm", 0, Big(items.front().id, 2)),
           MakeFullBox("iinf", 0, Cat({Big(items.size(), 2), infos})),
           MakeFullBox("iloc", 1, Cat({{0x44, 0x00}, Big(items.size(), 2), locations})),
           MakeBox("idat", idat),
           MakeBox("iprp",
                   Cat({MakeBox("ipco", properties),
                        MakeFullBox("ipma", 0, Cat({Big(items.size(), 4), associations}))})),
           MakeFullBox("iref", 0, links)}));
  return Cat({MakeBox("ftyp", Cat({{'h', 'e', 'i', 'c'}, Big(0, 4), {'m', 'i', 'f', '1'}})), meta});
}

}  // namespace

// What the loader reads of a file itself, before libheif decodes anything: the canvases and the
// coded sizes of every picture the primary image is decoded from, wherever the file states them.
TEST(Heif, WhatAFileWouldDecodeIsReadFromItsOwnBoxes) {
  const Bytes small = HvcC({Sps(64, 64)});
  const Bytes tile = HvcC({Sps(512, 512)});
  struct Case {
    const char* what;
    Bytes file;
    HeifExtent result;
    const char* why;
  } cases[] = {
      {"a picture coded as declared", MakeHeif({{1, "hvc1", {}, {small, Ispe(64, 64)}}}, {}),
       kWithin, ""},
      {"an HEVC picture coded larger",
       MakeHeif({{1, "hvc1", {}, {HvcC({Sps(4096, 64)}), Ispe(64, 64)}}}, {}), kBeyond,
       "a picture coded as 4096 x 64"},
      {"a parameter set with sub-layers",
       MakeHeif({{1, "hvc1", {}, {HvcC({Sps(640, 2048, 3)}), Ispe(64, 64)}}}, {}), kBeyond,
       "a picture coded as 640 x 2048"},
      {"a second parameter set in the coded data",
       MakeHeif({{1, "hvc1", Units({Sps(64, 4096)}), {small, Ispe(64, 64)}}}, {}), kBeyond,
       "a picture coded as 64 x 4096"},
      {"coded data cut inside a unit",
       MakeHeif({{1, "hvc1", Cat({Big(100, 4), {1, 2, 3}}), {small, Ispe(64, 64)}}}, {}),
       kUnreadable, "its HEVC data cannot be read"},
      {"a reduced AV1 sequence header",
       MakeHeif({{1, "av01", {}, {Av1C(SequenceHeader(2048, 64, true)), Ispe(64, 64)}}}, {}),
       kBeyond, "a picture coded as 2048 x 64"},
      {"a full AV1 sequence header in the coded data",
       MakeHeif({{1, "av01", SequenceHeader(64, 2000, false), {Av1C({}), Ispe(64, 64)}}}, {}),
       kBeyond, "a picture coded as 64 x 2000"},
      {"an AV1 picture coded as declared",
       MakeHeif({{1, "av01", SequenceHeader(64, 64, false), {Av1C({}), Ispe(64, 64)}}}, {}),
       kWithin, ""},
      {"a grid of four tiles of 512 x 512",
       MakeHeif({{1, "grid", GridOf(2, 2, 1024, 1024), {Ispe(1024, 1024)}},
                 {2, "hvc1", {}, {tile, Ispe(512, 512)}}},
                {{"dimg", 1, {2, 2, 2, 2}}}),
       kWithin, ""},
      {"a grid canvas larger than allowed",
       MakeHeif({{1, "grid", GridOf(1, 1, 4000, 16), {Ispe(64, 64)}},
                 {2, "hvc1", {}, {small, Ispe(64, 64)}}},
                {{"dimg", 1, {2}}}),
       kBeyond, "a grid canvas of 4000 x 16"},
      {"a tile larger than allowed",
       MakeHeif({{1, "grid", GridOf(1, 1, 64, 64), {Ispe(64, 64)}},
                 {2, "hvc1", {}, {HvcC({Sps(8192, 8192)}), Ispe(64, 64)}}},
                {{"dimg", 1, {2}}}),
       kBeyond, "a picture coded as 8192 x 8192"},
      {"many references to one tile",
       MakeHeif({{1, "grid", GridOf(4, 5, 512, 512), {Ispe(512, 512)}},
                 {2, "hvc1", {}, {tile, Ispe(512, 512)}}},
                {{"dimg", 1, std::vector<uint16_t>(20, 2)}}),
       kBeyond, "coded pictures of 4456448 pixels"},
      {"an alpha plane coded larger",
       MakeHeif({{1, "hvc1", {}, {small, Ispe(64, 64)}},
                 {2, "hvc1", {}, {HvcC({Sps(3000, 3000)}), Ispe(64, 64)}}},
                {{"auxl", 2, {1}}}),
       kBeyond, "a picture coded as 3000 x 3000"},
      {"an identity derived from itself",
       MakeHeif({{1, "iden", {}, {Ispe(64, 64)}}}, {{"dimg", 1, {1}}}), kUnreadable,
       "its images are derived from others more than 8 deep"},
      {"a thumbnail is not decoded",
       MakeHeif({{1, "hvc1", {}, {small, Ispe(64, 64)}},
                 {2, "hvc1", {}, {HvcC({Sps(3000, 3000)}), Ispe(64, 64)}}},
                {{"thmb", 2, {1}}}),
       kWithin, ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(HeifDecodes(c.file.data(), c.file.size(), 1024, &why), c.result) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    // Cut anywhere in its boxes, a file is unreadable, never read past its end.
    const Bytes cut(c.file.begin(), c.file.begin() + long(c.file.size() / 2));
    EXPECT_EQ(HeifDecodes(cut.data(), cut.size(), 1024, nullptr), kUnreadable) << c.what;
  }
  // Files libheif's own encoders wrote, as the loader sees them.
  for (Codec codec : {Codec::kHevc, Codec::kAv1}) {
    const Bytes tiles = EncodeHeifGrid(*Blocks(150, 100), {64, 64}, {codec});
    EXPECT_EQ(HeifDecodes(tiles.data(), tiles.size(), 512, nullptr), kWithin);
    const Bytes big = EncodeHeifGrid(*Blocks(24, 16), {1024, 1024}, {codec});
    std::string why;
    EXPECT_EQ(HeifDecodes(big.data(), big.size(), 512, &why), kBeyond);
    EXPECT_EQ(why, "a picture coded as 1024 x 1024");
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
