// Writes the fuzzers' seed corpora: small valid inputs of every layout the decoders know,
// made by the project's own writers. Usage: make_seeds FOLDER (creates FOLDER/targa, ...).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "image/writers/bmp_write.h"
#include "image/writers/gif_write.h"
#include "image/writers/heif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/pdf_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "image/writers/webp_write.h"

namespace {

// Fills the picture from position alone, so each run gives the same seeds. In a picture 7 wide,
// columns 0 to 2 hold the flat colour and columns 3 to 6 change; pixel (3, 0) is 120 * 0x010305 =
// 0x796A58.
ImagePtr Pattern(int width, int height) {
  ImagePtr image = image_create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Flat stretches for the run-length packets, changing colours for the raw ones.
      const uint32_t v = x < width / 2 ? 0x204060u : uint32_t(x * 40 + y * 7) * 0x010305u;
      // The product can pass 24 bits (790 * 0x010305 in the last pixel of a 19 x 11 picture), so
      // the mask clears the top byte. The WebP and HEIF seeds rely on that zero byte when they OR
      // an alpha value into it.
      image->pixels[size_t(y) * size_t(width) + size_t(x)] = v & 0xFFFFFF;
    }
  }
  return image;
}

// Writes sixteen files, seed0 to seed7 at 24 bits and seed8 to seed15 at 32. The three low bits of
// flags switch run-length packets, row order and column order independently, which gives every
// combination of the three.
bool WriteTargaSeeds(const std::string& folder) {
  // The result is not checked, because a folder left by an earlier run is no error. A folder that
  // could not be made shows up when the first file in it fails to write.
  mkdir(folder.c_str(), 0755);
  int count = 0;
  for (int depth : {24, 32}) {
    for (int flags = 0; flags < 8; ++flags) {
      TargaLayout layout;
      layout.depth = depth;
      layout.run_length = flags & 1;
      layout.top_first = flags & 2;
      layout.right_to_left = flags & 4;
      // The two optional header parts each ride on one combination per depth instead of doubling
      // the number of files: the image ID on seeds 5 and 13, the colour map on seeds 6 and 14.
      if (flags == 5) layout.image_id = "seed";
      if (flags == 6) layout.colour_map_entries = 2;
      const std::string name = folder + "/seed" + std::to_string(count++) + ".tga";
      if (!WriteFileBytes(name, EncodeTarga(*Pattern(7, 5), layout))) return false;
    }
  }
  return true;
}

// Small JPEGs of every kind the decoder takes (and one it refuses), kept small so that the
// fuzzer's mutations reach every marker.
bool WriteJpegSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  using Colours = JpegLayout::Colours;
  // The table below fills these fields by position, so a new field or a change of order must be
  // made in both places.
  struct Seed {
    Colours colours;
    bool progressive;
    unsigned restart_interval;
    bool adobe_marker;
  } seeds[] = {
      {Colours::kYCbCr, false, 0, true},     {Colours::kYCbCr, true, 0, true},
      {Colours::kYCbCr, false, 1, true},     {Colours::kRgb, false, 0, true},
      {Colours::kGreyscale, false, 0, true}, {Colours::kGreyscale, true, 2, true},
      {Colours::kCmyk, false, 0, true},      {Colours::kCmyk, false, 0, false},
      {Colours::kYcck, false, 0, true},      {Colours::kTwoComponents, false, 0, true},
  };
  // Runs on through both loops: the table gives seed0 to seed9 and the EXIF blocks seed10 to
  // seed21. Restarting it would reuse the first loop's file names.
  int count = 0;
  // Neither 19 nor 11 is a multiple of 8, so the JPEG blocks at the right and bottom edges are
  // partly padding.
  const ImagePtr picture = Pattern(19, 11);
  for (const Seed& seed : seeds) {
    JpegLayout layout;
    layout.colours = seed.colours;
    layout.progressive = seed.progressive;
    layout.restart_interval = seed.restart_interval;
    layout.adobe_marker = seed.adobe_marker;
    layout.quality = 50;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".jpg";
    if (!WriteFileBytes(name, EncodeJpeg(*picture, layout))) return false;
  }
  // EXIF blocks of every orientation, in both byte orders, and damaged ones: cut after and in
  // the Orientation entry, a directory beyond the block, a value out of range; and a JFIF
  // density in dots per centimetre.
  std::vector<std::vector<uint8_t>> blocks;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Odd orientations take one byte order and even ones the other, so eight files cover both.
    blocks.push_back(ExifBlock(orientation, orientation % 2 == 0));
  }
  const std::vector<uint8_t> block = ExifBlock(6);
  // An EXIF directory entry is 12 bytes: tag (2), type (2), count (4), value (4). This cut keeps
  // the Orientation entry whole and drops everything behind it.
  blocks.emplace_back(block.begin(), block.begin() + long(ExifBlockLayout::kOrientationEntry) + 12);
  // Seven bytes keep the tag, the type and three of the four bytes of the count, so the entry ends
  // before its value.
  blocks.emplace_back(block.begin(), block.begin() + long(ExifBlockLayout::kOrientationEntry) + 7);
  blocks.push_back(block);
  // Changes the copy just pushed, so the order of these two lines matters; one byte of the
  // directory's offset is spoilt and the rest of the block stays as it was.
  blocks.back()[ExifBlockLayout::kIfd0Offset] = 0xF0;
  // Valid orientations are 1 to 8, so 9 is the first value above the range.
  blocks.push_back(ExifBlock(9));
  for (const std::vector<uint8_t>& exif : blocks) {
    JpegLayout layout;
    layout.quality = 50;
    layout.app1 = {exif};
    // 118 and 59 dots per centimetre are about 300 and 150 per inch. The two differ, so the pixels
    // are not square.
    layout.density_unit = 2, layout.x_density = 118, layout.y_density = 59;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".jpg";
    if (!WriteFileBytes(name, EncodeJpeg(*Pattern(11, 7), layout))) return false;
  }
  return true;
}

// Small PNGs of every colour type at every depth, plain and interlaced, with and without tRNS.
bool WritePngSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  using Colours = PngSamples::Colours;
  // Depths are those the PNG format allows for the colour type. Channels counts the samples stored
  // per pixel, which is 1 for a palette picture because a pixel is then an index.
  const struct {
    Colours colours;
    int channels;
    std::vector<int> depths;
  } kinds[] = {
      {Colours::kGrey, 1, {1, 2, 4, 8, 16}}, {Colours::kRgb, 3, {8, 16}},
      {Colours::kPalette, 1, {1, 2, 4, 8}},  {Colours::kGreyAlpha, 2, {8, 16}},
      {Colours::kRgba, 4, {8, 16}},
  };
  int count = 0;
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      // Variant 0 is plain, 1 is interlaced and 2 carries transparency where the colour type
      // allows it; 15 pairs of type and depth give 45 files.
      for (int variant = 0; variant < 3; ++variant) {
        PngSamples s;
        s.colours = kind.colours;
        s.bit_depth = depth;
        s.width = 7, s.height = 5;
        s.interlaced = variant == 1;
        // Sample values stay below this limit. For a palette it is also the number of entries,
        // held to 16 even at 8 bits, so every index has a colour; at 16 bits it is 65536, so
        // samples still fit uint16_t.
        const uint32_t limit =
            kind.colours == Colours::kPalette ? std::min(1 << depth, 16) : uint32_t(1) << depth;
        for (int i = 0; i < 7 * 5 * kind.channels; ++i) {
          // The unsigned product wraps modulo 2^32, which scatters the values but keeps them the
          // same on every run. For i = 1 the shifted product is 20737779, which gives 3 under a
          // limit of 16.
          s.values.push_back(uint16_t(uint32_t(i * 2654435761u >> 7) % limit));
        }
        // The colour test sits in the loop condition, so the palette stays empty for the other
        // types, whose limit can be 65536.
        for (uint32_t i = 0; i < limit && kind.colours == Colours::kPalette; ++i) {
          s.palette.push_back(i * 0x0F1E2Du & 0xFFFFFF);
        }
        // PNG forbids a tRNS chunk in the types with 2 and 4 channels, which carry their own
        // alpha, so their variant 2 stays plain.
        if (variant == 2 && kind.channels != 2 && kind.channels != 4) {
          if (kind.colours == Colours::kPalette) {
            s.transparency = {0, 128, 255};
            // tRNS may not hold more entries than the palette: at 1 bit the limit is 2 and the
            // list shrinks to 0, 128.
            s.transparency.resize(std::min<size_t>(3, limit));
          } else {
            // For grey and RGB, tRNS names a single colour. Taking the first pixel's samples makes
            // sure that at least one pixel matches it.
            s.transparency.assign(s.values.begin(), s.values.begin() + kind.channels);
          }
        }
        const std::string name = folder + "/seed" + std::to_string(count++) + ".png";
        if (!WriteFileBytes(name, EncodePng(s))) return false;
      }
    }
  }
  return true;
}

// Small GIFs: global and local tables, a placed and a clipped image, interlaced rows, a
// transparent index, two frames, an index beyond a short table.
bool WriteGifSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  // Builds a frame whose indices climb by 2 or 3 and wrap at limit. With limit 16 they run 0, 2,
  // 4, 7, 9, 11, 14, 0.
  auto frame = [](int left, int top, int width, int height, int limit) {
    GifFrame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    for (int i = 0; i < width * height; ++i) f.indices.push_back(uint8_t(i * 7 / 3 % limit));
    return f;
  };
  std::vector<uint32_t> table;
  for (uint32_t i = 0; i < 16; ++i) table.push_back(i * 0x102030u & 0xFFFFFF);
  std::vector<GifPicture> seeds(7);
  // Gives every seed the same screen and global table first; the lines below then change single
  // seeds, so this loop has to come before them.
  for (GifPicture& seed : seeds) seed.width = 12, seed.height = 9, seed.colours = table;
  seeds[0].frames = {frame(0, 0, 12, 9, 16)};
  seeds[1].frames = {frame(2, 1, 7, 6, 16)};
  // The local table has four colours while the indices run up to 15.
  seeds[1].frames[0].colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // A 12 x 9 image placed at (5, 4) on a 12 x 9 screen leaves 7 x 5 pixels visible; the rest is
  // clipped, here with interlaced rows.
  seeds[2].frames = {frame(5, 4, 12, 9, 16)};
  seeds[2].frames[0].interlaced = true;
  seeds[3].frames = {frame(0, 0, 12, 9, 16)};
  seeds[3].frames[0].transparent = 3;
  seeds[4].frames = {frame(0, 0, 6, 4, 16), frame(3, 3, 9, 6, 16)};
  seeds[5].colours = {0x000000, 0xFFFFFF};
  // Indices 0 to 3 against a global table of two colours, so 2 and 3 have no entry.
  seeds[5].frames = {frame(0, 0, 12, 9, 4)};
  seeds[6].frames = {frame(1, 1, 10, 7, 16)};
  seeds[6].frames[0].transparent = 2;
  // A plain text extension between the graphic control block and the image uses up the
  // transparency, so index 2 is then drawn in its own colour, as gif_test.cpp expects.
  seeds[6].frames[0].text_between = true;
  int count = 0;
  for (const GifPicture& seed : seeds) {
    const std::string name = folder + "/seed" + std::to_string(count++) + ".gif";
    if (!WriteFileBytes(name, EncodeGif(seed))) return false;
  }
  return true;
}

// Small WebPs: lossy and lossless, with and without alpha, and an animation.
bool WriteWebpSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  ImagePtr picture = Pattern(19, 11);
  // The shift drops all but the low byte of i * 9, so alpha climbs in steps of 9 and wraps: 252 at
  // pixel 28, 5 at pixel 29.
  for (size_t i = 0; i < picture->pixel_count(); ++i) picture->pixels[i] |= uint32_t(i * 9) << 24;
  int count = 0;
  for (bool lossless : {false, true}) {
    for (bool alpha : {false, true}) {
      const std::string name = folder + "/seed" + std::to_string(count++) + ".webp";
      if (!WriteFileBytes(name, EncodeWebp(*picture, {lossless, 50, alpha}))) return false;
    }
  }
  const ImagePtr small = Pattern(6, 4);
  const std::string name = folder + "/seed" + std::to_string(count++) + ".webp";
  // Both frames lie within the 24 x 16 canvas: the first ends at (21, 13) and the second, from
  // (10, 6) to (16, 10), falls inside it. Offsets must be even, as WebP stores them halved.
  return WriteFileBytes(name, EncodeWebpAnimation(24, 16,
                                                  {{picture.get(), 2, 2, {true, 50, true}},
                                                   {small.get(), 10, 6, {false, 50, false}}}));
}

// Small TIFFs of the kinds libtiff's RGBA interface reads: colour, grey and palette of several
// depths, CMYK, alpha of both kinds; each compression, tiles, planes, a turned page.
bool WriteTiffSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  using Colours = TiffSamples::Colours;
  using Extra = TiffSamples::Extra;
  struct Kind {
    Colours colours;
    int bits, samples;
    Extra extra;
    // Compression holds the TIFF tag's own values: 1 none, 5 LZW, 7 JPEG, 8 deflate, 32773
    // PackBits. A tile of 0 means strips; otherwise it is the tile's side, which TIFF requires to
    // be a multiple of 16.
    int compression, tile, orientation;
    bool planes;
  } kinds[] = {
      {Colours::kRgb, 8, 3, Extra::kNone, 1, 0, 1, false},
      {Colours::kRgb, 8, 3, Extra::kNone, 5, 0, 1, false},
      {Colours::kRgb, 8, 3, Extra::kNone, 8, 16, 1, false},
      {Colours::kRgb, 8, 3, Extra::kNone, 32773, 0, 6, true},
      {Colours::kYCbCr, 8, 3, Extra::kNone, 7, 0, 1, false},
      {Colours::kRgb, 16, 4, Extra::kUnassociatedAlpha, 5, 0, 3, false},
      {Colours::kRgb, 8, 4, Extra::kAssociatedAlpha, 1, 16, 8, false},
      {Colours::kMinIsWhite, 1, 1, Extra::kNone, 32773, 0, 1, false},
      {Colours::kMinIsBlack, 4, 1, Extra::kNone, 5, 0, 1, false},
      {Colours::kMinIsBlack, 16, 2, Extra::kUnassociatedAlpha, 1, 0, 2, false},
      {Colours::kPalette, 8, 1, Extra::kNone, 5, 0, 1, false},
      {Colours::kCmyk, 8, 4, Extra::kNone, 8, 0, 5, false},
  };
  int count = 0;
  for (const Kind& kind : kinds) {
    TiffSamples s;
    s.colours = kind.colours, s.bits = kind.bits, s.samples = kind.samples, s.extra = kind.extra;
    s.compression = kind.compression, s.tile = kind.tile, s.orientation = kind.orientation;
    s.planes = kind.planes;
    s.width = 19, s.height = 11;
    // JPEG data in a TIFF needs strips that are a whole number of block rows high, and 16 fits
    // with halved chroma too. As the picture has 11 rows, it becomes one strip.
    if (kind.compression == 7) s.rows_per_strip = 16;
    for (int i = 0; i < 19 * 11 * kind.samples; ++i) {
      // The remainder keeps each sample within its depth: for i = 1 the shifted product is
      // 5184444, which becomes 188 at 8 bits and 12 at 4.
      s.values.push_back(uint16_t(uint32_t(i * 2654435761u >> 9) % (1u << kind.bits)));
    }
    if (kind.colours == Colours::kPalette) {
      // A TIFF colour map holds 16-bit reds, then greens, then blues, 256 of each for 8-bit
      // indices. The cast wraps the product, so entry 2 is 81006 - 65536 = 15470. A palette kind
      // of another depth would need another length.
      for (uint32_t i = 0; i < 3 * 256; ++i) s.palette.push_back(uint16_t(i * 40503u));
    }
    // Units 2 and 3 are inch and centimetre, taken in turn by file number, so this must read count
    // before the next line advances it.
    s.x_resolution = 300, s.y_resolution = 150, s.resolution_unit = 2 + count % 2;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".tif";
    if (!WriteFileBytes(name, EncodeTiff(s))) return false;
  }
  return true;
}

// Small HEICs and AVIFs: opaque, with alpha, turned; and grids of tiles, as phones store their
// photos, the last tiles cropped, one with a damaged tile.
bool WriteHeifSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  ImagePtr picture = Pattern(24, 16);
  for (size_t i = 0; i < picture->pixel_count(); ++i) picture->pixels[i] |= uint32_t(i * 11) << 24;
  int count = 0;
  // Each codec writes six files, four single pictures and two grids, so HEVC takes seed0 to seed5
  // and AV1 seed6 to seed11.
  for (HeifLayout::Codec codec : {HeifLayout::Codec::kHevc, HeifLayout::Codec::kAv1}) {
    for (const auto& [alpha, orientation] :
         {std::pair{false, 1}, std::pair{true, 1}, std::pair{false, 6}, std::pair{false, 2}}) {
      HeifLayout layout;
      layout.codec = codec, layout.quality = 30, layout.alpha = alpha;
      layout.orientation = orientation;
      const std::string name = folder + "/seed" + std::to_string(count++) + ".heif";
      if (!WriteFileBytes(name, EncodeHeif(*picture, layout))) return false;
    }
    // A fresh layout, so the grids do not inherit the alpha or orientation of the pictures above.
    HeifLayout layout;
    layout.codec = codec, layout.quality = 30;
    // No tile has the index -1, so the first grid is whole; the second has tile 2 damaged.
    for (int broken_tile : {-1, 2}) {
      HeifGridLayout grid;
      grid.broken_tile = broken_tile;
      const std::string name = folder + "/seed" + std::to_string(count++) + ".heif";
      if (!WriteFileBytes(name, EncodeHeifGrid(*Pattern(100, 70), grid, layout))) return false;
    }
  }
  return true;
}

// Small BMPs of every depth, compression and header the decoder reads.
bool WriteBmpSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  using Compression = BmpSamples::Compression;
  struct Kind {
    int header, bits;
    Compression compression;
    bool top_first;
    // Red, green, blue and alpha, in that order; 0xF800, 0x07E0 and 0x001F are the 5-6-5 layout.
    // Kinds without bit fields leave them zero.
    uint32_t masks[4];
  } kinds[] = {
      {40, 1, Compression::kNone, false, {}},
      {12, 4, Compression::kNone, false, {}},
      {40, 8, Compression::kNone, true, {}},
      {64, 8, Compression::kNone, false, {}},
      {40, 8, Compression::kRunLength, false, {}},
      {40, 4, Compression::kRunLength, false, {}},
      {40, 16, Compression::kNone, false, {}},
      {40, 16, Compression::kBitFields, false, {0xF800, 0x07E0, 0x001F, 0}},
      {124, 16, Compression::kBitFields, true, {0x0F00, 0x00F0, 0x000F, 0xF000}},
      {40, 24, Compression::kNone, false, {}},
      {12, 24, Compression::kNone, false, {}},
      {40, 32, Compression::kNone, false, {}},
      {56, 32, Compression::kBitFields, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
      {108, 32, Compression::kBitFields, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
      {40, 32, Compression::kAlphaBitFields, false, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
  };
  int count = 0;
  for (const Kind& kind : kinds) {
    BmpSamples s;
    s.header_size = kind.header, s.bits = kind.bits, s.compression = kind.compression;
    s.top_first = kind.top_first;
    std::copy(kind.masks, kind.masks + 4, s.masks);
    s.width = 13, s.height = 7;
    // About 300 and 150 dots per inch, given per metre as BMP stores them.
    s.x_per_metre = 11811, s.y_per_metre = 5906;
    // Shifting a 32-bit 1 by 32 is undefined, so 0 stands for a depth that needs no reduction. The
    // loop below tests for it before taking the remainder, which also avoids dividing by zero.
    const uint32_t limit = kind.bits >= 32 ? 0 : 1u << kind.bits;
    for (int i = 0; i < 13 * 7; ++i) {
      // Dividing by 3 gives equal neighbours for the run-length kinds to pack. Runs carry over row
      // ends: pixel 12 closes the first row and shares its value with 13 and 14. Pixels 3 to 5
      // become 177 at 8 bits and 1 at 4 bits.
      const uint32_t v = uint32_t(i / 3) * 2654435761u;  // runs of three
      s.values.push_back(limit ? v % limit : v);
    }
    if (kind.bits <= 8) {
      // One entry fewer than the depth can index, so the highest index has no colour given: the
      // 1-bit kind has one entry but pixels of index 1 as well.
      for (uint32_t i = 0; i < (1u << kind.bits) - 1; ++i)
        s.palette.push_back(i * 0x0F1E2Du & 0xFFFFFF);
    }
    const std::string name = folder + "/seed" + std::to_string(count++) + ".bmp";
    if (!WriteFileBytes(name, EncodeBmp(s))) return false;
  }
  return true;
}

// Settings files as users and the program write them, and the near misses the reader must
// take apart: text after a number, a sign, a value out of its group, a short file, and
// five- and six-line files with and without a listening size and a style the reader knows.
bool WriteSettingsSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  const char* const seeds[] = {
      "44100\n0\n1\n1\n",
      "22050\n2\n0\n4\n",
      "11025\n3\n0\n2\n",
      "8000\n9\n5\n3\n",
      "22050 Hz\n  +1\n0\nabc\n",
      "11025\n3\n",
      "-1\n-2\n-3\n-4",
      "\n\n\n\n",
      "44100\n0\n1\n1\n0\n",
      "22050\n1\n0\n2\n3\n",
      "11025\n2\n1\n4\n9\n1\n",
      "22050\n1\n0\n2\n3\n1\n",
      "44100\n0\n1\n1\n0\n7\n0\n",
      "22050\n1\n0\n2\n3\n1\n2\n",
      "11025\n2\n1\n4\n1\n1\n5\n",
  };
  int count = 0;
  for (const char* seed : seeds) {
    // The length comes from the terminating zero, so a seed in this table cannot contain a zero
    // byte; the terminator itself is not written to the file.
    const std::string text = seed;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".ini";
    if (!WriteFileBytes(name, std::vector<uint8_t>(text.begin(), text.end()))) return false;
  }
  return true;
}

// Small PDFs: a page of text, a page of a picture, a page turned by /Rotate, two pages, and
// one that needs a password.
bool WritePdfSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  const ImagePtr picture = Pattern(6, 4);
  PdfPage text;
  text.width = 200, text.height = 100;
  // The literal is split before the last e because a hex escape takes every hex digit that
  // follows, and e is one. The two escaped bytes are a sharp s in UTF-8.
  text.lines = {{10, 60, 14, "Hello Stra\xC3\x9F" "e"}, {10, 40, 10, "second line"}};
  PdfPage drawn;
  drawn.width = 120, drawn.height = 80;
  // The page holds a plain pointer, and its copies in seeds share it, so picture must live until
  // the last EncodePdf call.
  drawn.picture = picture.get();
  drawn.picture_width = 120, drawn.picture_height = 80;
  // Copied after the text page is filled in, so the two differ in their rotation alone.
  PdfPage turned = text;
  turned.rotate = 90;
  std::vector<PdfLayout> seeds(5);
  seeds[0].pages = {text};
  seeds[1].pages = {drawn};
  seeds[2].pages = {turned};
  seeds[3].pages = {text, drawn};
  seeds[4].pages = {text};
  seeds[4].password = true;
  int count = 0;
  for (const PdfLayout& seed : seeds) {
    const std::string name = folder + "/seed" + std::to_string(count++) + ".pdf";
    if (!WriteFileBytes(name, EncodePdf(seed))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  // mkdir makes a single level, so the root has to exist before the writers make their folders in
  // it.
  mkdir(root.c_str(), 0755);
  // The first writer that fails stops the chain: later folders are not written, and files already
  // made stay in place.
  if (!WriteTargaSeeds(root + "/targa") || !WriteJpegSeeds(root + "/jpeg") ||
      !WritePngSeeds(root + "/png") || !WriteGifSeeds(root + "/gif") ||
      !WriteWebpSeeds(root + "/webp") || !WriteTiffSeeds(root + "/tiff") ||
      !WriteHeifSeeds(root + "/heif") || !WriteBmpSeeds(root + "/bmp") ||
      !WritePdfSeeds(root + "/pdf") ||
      !WriteSettingsSeeds(root + "/settings")) {
    std::perror(root.c_str());
    return 1;
  }
  return 0;
}
