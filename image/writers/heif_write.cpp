// The writer runs on pictures made by our own code, so an encoder error is a mistake in that
// code: it ends the program with libheif's message.
#include "image/writers/heif_write.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Because a failure ends the process here, the callers need no path that releases what they hold.
void Check(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return;
  std::fprintf(stderr, "EncodeHeif: %s: %s\n", what, error.message);
  std::abort();
}

// The callback heif_context_write passes the finished file to; out is the vector given with the
// writer. The message is a string literal, so it outlives the return.
heif_error Append(heif_context*, const void* data, size_t size, void* out) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(out);
  const auto* p = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), p, p + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

// Copies the picture into an interleaved libheif image, 8 bits a sample or two bytes a sample when
// deep, encodes it into the context and has the context write the file through Append.
std::vector<uint8_t> EncodeHeif(const Image& image, const HeifLayout& layout) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  const bool av1 = layout.codec == HeifLayout::Codec::kAv1;
  Check(heif_context_get_encoder_for_format(
            context, av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder),
        "no encoder");
  Check(heif_encoder_set_lossy_quality(encoder, layout.quality), "quality");
  // The fastest settings: fixtures and benchmark pictures need no best compression.
  if (av1) {
    Check(heif_encoder_set_parameter(encoder, "speed", "9"), "speed");
  } else {
    Check(heif_encoder_set_parameter(encoder, "preset", "ultrafast"), "preset");
  }

  heif_image* picture = nullptr;
  const bool deep = layout.bits > 8;
  const heif_chroma chroma =
      deep
          ? (layout.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
          : (layout.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  Check(heif_image_create(image.width, image.height, heif_colorspace_RGB, chroma, &picture),
        "image");
  Check(heif_image_add_plane(picture, heif_channel_interleaved, image.width, image.height,
                             layout.bits),
        "plane");
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
  const int channels = layout.alpha ? 4 : 3;
  for (int32_t y = 0; y < image.height; ++y) {
    // Rows are found by libheif's stride, which may be larger than the pixels need.
    uint8_t* row = plane + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t word = image.at(x, y);
      const uint32_t values[4] = {(word >> 16) & 255, (word >> 8) & 255, word & 255, word >> 24};
      // Without alpha the loop stops after red, green and blue, so the word's top byte is never
      // written.
      for (int c = 0; c < channels; ++c, row += deep ? 2 : 1) {
        // Widens 0..255 to the 10-bit range 0..1023, rounding to nearest: 255 gives 1023, and 128
        // gives 131071 / 255 = 514.
        const uint32_t v = deep ? (values[c] * 1023 + 127) / 255 : values[c];
        row[0] = uint8_t(v);
        if (deep) row[1] = uint8_t(v >> 8);
      }
    }
  }
  // This only marks the image: the samples above were written as they came, so the caller's
  // colours must already be multiplied by alpha.
  if (layout.premultiplied) heif_image_set_premultiplied_alpha(picture, 1);

  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = heif_orientation(layout.orientation);
  Check(heif_context_encode_image(context, picture, encoder, options, nullptr), "encode");
  // The coded picture now belongs to the context, so the options, source image and encoder can go
  // before the file is written; the context itself has to stay until after that.
  heif_encoding_options_free(options);
  heif_image_release(picture);
  heif_encoder_release(encoder);

  std::vector<uint8_t> bytes;
  heif_writer writer = {1, Append};
  Check(heif_context_write(context, &writer, &bytes), "write");
  heif_context_free(context);
  return bytes;
}

namespace {

// ISO base media file boxes, read from the files EncodeHeif writes and written for the grid.
uint32_t ReadBig(const std::vector<uint8_t>& bytes, size_t at, int size) {
  // Every read of a box's numbers passes this check. The size may be at most 4, as the value has
  // 32 bits; bytes 01 2C read as 300.
  if (at + size_t(size) > bytes.size()) {
    std::fprintf(stderr, "EncodeHeifGrid: a box of libheif's file ends early\n");
    std::abort();
  }
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + size_t(i)];
  return value;
}

struct BoxAt {
  size_t start = 0, body = 0, end = 0;  // the box, what follows its header, its end
};

// The first box of `type` among those from `from` to `to`.
BoxAt FindBox(const std::vector<uint8_t>& bytes, size_t from, size_t to, const char* type) {
  for (size_t at = from; at + 8 <= to;) {
    const size_t size = ReadBig(bytes, at, 4);
    // Sizes 0 and 1 have special meanings in the format (up to the end of the file, and a 64-bit
    // size that follows). They are not followed here: they end the search, which also keeps a size
    // of 0 from looping forever.
    if (size < 8 || at + size > to) break;
    if (std::memcmp(&bytes[at + 4], type, 4) == 0) return {at, at + 8, at + size};
    at += size;
  }
  std::fprintf(stderr, "EncodeHeifGrid: no '%s' box in libheif's file\n", type);
  std::abort();
}

struct CodedImage {
  std::vector<uint8_t> config;  // the whole hvcC or av1C box
  std::vector<uint8_t> data;    // the coded picture
};

// The coded picture in a file EncodeHeif wrote, and its codec's configuration box.
CodedImage TakeApart(const std::vector<uint8_t>& file, bool av1) {
  CodedImage coded;
  const BoxAt meta = FindBox(file, 0, file.size(), "meta");
  const size_t meta_children = meta.body + 4;  // after its version and flags
  const BoxAt ipco =
      FindBox(file, FindBox(file, meta_children, meta.end, "iprp").body, meta.end, "ipco");
  const BoxAt config = FindBox(file, ipco.body, ipco.end, av1 ? "av1C" : "hvcC");
  // Taken from the box's start, header included, because EncodeHeifGrid puts it into its own
  // property list as it is.
  coded.config.assign(file.begin() + long(config.start), file.begin() + long(config.end));

  // libheif wraps a picture whose sides its codec cannot code as they are in a grid of one
  // tile: the coded image is the item of the codec's type, not always the primary one.
  const char* coded_type = av1 ? "av01" : "hvc1";
  const BoxAt iinf = FindBox(file, meta_children, meta.end, "iinf");
  uint32_t coded_id = 0;
  // The entries start after 4 bytes of version and flags and a 2-byte count. The walk stops at the
  // first item of the codec's type; 0 stands for none found yet.
  for (size_t at = iinf.body + 6; at + 8 <= iinf.end && coded_id == 0;) {
    const BoxAt infe = FindBox(file, at, iinf.end, "infe");
    // From version 2 on an entry's body is version and flags (4 bytes), item number (2),
    // protection index (2), then the type at byte 8.
    if (file[infe.body] >= 2 && infe.body + 12 <= infe.end &&
        std::memcmp(&file[infe.body + 8], coded_type, 4) == 0) {
      coded_id = ReadBig(file, infe.body + 4, 2);
    }
    at = infe.end;
  }
  const BoxAt iloc = FindBox(file, meta_children, meta.end, "iloc");
  size_t at = iloc.body;
  const int version = file[at];
  at += 4;
  // Two widths share each byte: 0x44 means 4-byte offsets and 4-byte lengths. A width of 0 means
  // the field is absent, and ReadBig then gives 0.
  const int offset_size = file[at] >> 4, length_size = file[at] & 15;
  const int base_offset_size = file[at + 1] >> 4;
  const int index_size = version >= 1 ? file[at + 1] & 15 : 0;
  // ReadBig returns 32 bits, so wider fields would lose their high bytes.
  if (std::max({offset_size, length_size, base_offset_size, index_size}) > 4) {
    std::fprintf(stderr, "EncodeHeifGrid: libheif's file has offsets of over 4 bytes\n");
    std::abort();
  }
  at += 2;
  const int id_size = version < 2 ? 2 : 4;
  const uint32_t items = ReadBig(file, at, id_size);
  at += size_t(id_size);
  // Entries vary in length, so those of other items must be read through as well to reach the next
  // one.
  for (uint32_t item = 0; item < items; ++item) {
    const uint32_t id = ReadBig(file, at, id_size);
    at += size_t(id_size);
    // The low four bits say what the offsets count from; 0 is the start of the file, the only case
    // handled here.
    const uint32_t method = version >= 1 ? ReadBig(file, at, 2) & 15 : 0;
    if (version >= 1) at += 2;
    at += 2;  // data reference index
    const uint32_t base = base_offset_size ? ReadBig(file, at, base_offset_size) : 0;
    at += size_t(base_offset_size);
    const uint32_t extents = ReadBig(file, at, 2);
    at += 2;
    for (uint32_t e = 0; e < extents; ++e) {
      at += size_t(index_size);
      const uint32_t offset = base + ReadBig(file, at, offset_size);
      at += size_t(offset_size);
      const uint32_t length = ReadBig(file, at, length_size);
      at += size_t(length_size);
      if (id != coded_id) continue;
      if (method != 0 || size_t(offset) + length > file.size()) {
        std::fprintf(stderr, "EncodeHeifGrid: libheif's image is not in its file's data\n");
        std::abort();
      }
      // An item may lie in several extents; they are joined in the order listed.
      coded.data.insert(coded.data.end(), file.begin() + offset, file.begin() + offset + length);
    }
  }
  // Reached both when no item of the codec's type was found and when its extents are empty.
  if (coded.data.empty()) {
    std::fprintf(stderr, "EncodeHeifGrid: no '%s' image in libheif's file\n", coded_type);
    std::abort();
  }
  return coded;
}

// High byte first, as the boxes store numbers: 300 in 2 bytes is 01 2C. Higher bits that do not
// fit are dropped.
void PutBig(std::vector<uint8_t>* out, uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out->push_back(uint8_t(value >> (8 * i)));
}

void PutType(std::vector<uint8_t>* out, const char* type) {
  out->insert(out->end(), type, type + 4);
}

std::vector<uint8_t> MakeBox(const char* type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> box;
  // A box's size counts its own 8 header bytes: a body of 12 gives 20.
  PutBig(&box, uint32_t(body.size() + 8), 4);
  PutType(&box, type);
  box.insert(box.end(), body.begin(), body.end());
  return box;
}

std::vector<uint8_t> MakeFullBox(const char* type, uint32_t version_and_flags,
                                 const std::vector<uint8_t>& body) {
  std::vector<uint8_t> with_version;
  // The version is the top byte and the flags are the other three: 2u << 24 | 1 is stored as 02 00
  // 00 01.
  PutBig(&with_version, version_and_flags, 4);
  with_version.insert(with_version.end(), body.begin(), body.end());
  return MakeBox(type, with_version);
}

void Append(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) {
  out->insert(out->end(), more.begin(), more.end());
}

std::vector<uint8_t> Ispe(uint32_t width, uint32_t height) {
  std::vector<uint8_t> body;
  PutBig(&body, width, 4);
  PutBig(&body, height, 4);
  return MakeFullBox("ispe", 0, body);
}

}  // namespace

// Encodes each tile as a file of its own with EncodeHeif, takes the coded data and configuration
// out with TakeApart, and writes a new file around them whose primary image is the grid. Tiles
// stay in row order throughout: their item numbers, their places in the data and their references
// all rely on it.
std::vector<uint8_t> EncodeHeifGrid(const Image& image, const HeifGridLayout& grid,
                                    const HeifLayout& layout) {
  const bool av1 = layout.codec == HeifLayout::Codec::kAv1;
  // libheif itself wraps an HEVC picture of sides below 64 in a grid of one 64 x 64 tile, whose
  // coded size would then not be the tile's.
  const bool tiles_fit = grid.tile_width >= 64 && grid.tile_height >= 64;
  // Rounds up so that a part tile counts: a width of 130 with tiles of 64 gives (130 + 63) / 64 =
  // 3 columns. Tiles that do not fit give 0, which also avoids dividing by a zero size.
  const int columns = tiles_fit ? (image.width + grid.tile_width - 1) / grid.tile_width : 0;
  const int rows = tiles_fit ? (image.height + grid.tile_height - 1) / grid.tile_height : 0;
  // The grid's description stores rows and columns less one in a byte each, and the canvas sides
  // in 16 bits.
  if (!tiles_fit || columns > 256 || rows > 256 || image.width > 65535 || image.height > 65535) {
    std::fprintf(stderr, "EncodeHeifGrid: tiles of %d x %d for a %d x %d picture\n",
                 grid.tile_width, grid.tile_height, image.width, image.height);
    std::abort();
  }
  // Only codec and quality carry over; the tiles are encoded with the layout's defaults for
  // everything else.
  HeifLayout tile_layout;
  tile_layout.codec = layout.codec, tile_layout.quality = layout.quality;
  std::vector<CodedImage> tiles;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Tiles past the picture's edge repeat its last column and row.
      ImagePtr tile = image_create(grid.tile_width, grid.tile_height);
      for (int y = 0; y < grid.tile_height; ++y) {
        for (int x = 0; x < grid.tile_width; ++x) {
          // With a picture 130 wide and tiles of 64, x = 5 in column 2 is pixel 133, past the
          // edge, so pixel 129 is used.
          const int sx = std::min(column * grid.tile_width + x, image.width - 1);
          const int sy = std::min(row * grid.tile_height + y, image.height - 1);
          tile->pixels[size_t(y) * size_t(grid.tile_width) + size_t(x)] = image.at(sx, sy);
        }
      }
      tiles.push_back(TakeApart(EncodeHeif(*tile, tile_layout), av1));
    }
  }
  // Damages the coded bytes only: of 100 bytes, 50 to 74 are changed. The length stays the same,
  // so the boxes around them remain correct. A negative or too large number leaves all tiles
  // whole.
  if (grid.broken_tile >= 0 && size_t(grid.broken_tile) < tiles.size()) {
    std::vector<uint8_t>& data = tiles[size_t(grid.broken_tile)].data;
    for (size_t i = data.size() / 2; i < data.size() * 3 / 4; ++i) data[i] ^= 0x5A;
  }

  // The grid is item 1, the primary image; its tiles, hidden, items 2 onwards. Its description,
  // then the tiles' coded data, fill the file's data box.
  const uint32_t count = uint32_t(tiles.size());
  const int tile_spacing = grid.declared_tile_width ? grid.declared_tile_width : grid.tile_width;
  // With a declared tile width the canvas is laid out by that spacing, the last tile at its full
  // coded width: 3 columns declared 60 wide with tiles of 64 make 2 * 60 + 64 = 184.
  const int canvas_width =
      grid.declared_tile_width ? (columns - 1) * tile_spacing + grid.tile_width : image.width;
  // Version 0, then flags 0, which mean 16-bit canvas sides, then the counts less one: 3 columns
  // are stored as 2.
  std::vector<uint8_t> grid_data = {0, 0, uint8_t(rows - 1), uint8_t(columns - 1)};
  PutBig(&grid_data, uint32_t(canvas_width), 2);
  PutBig(&grid_data, uint32_t(image.height), 2);

  std::vector<uint8_t> ftyp;
  PutType(&ftyp, av1 ? "avif" : "heic");
  PutBig(&ftyp, 0, 4);
  PutType(&ftyp, "mif1");
  PutType(&ftyp, av1 ? "avif" : "heic");
  PutType(&ftyp, "miaf");
  ftyp = MakeBox("ftyp", ftyp);

  // Builds the whole meta box for coded data starting at data_start. It runs twice: once to learn
  // its size, then with the real position.
  auto meta_at = [&](uint32_t data_start) {
    std::vector<uint8_t> hdlr(4, 0);
    PutType(&hdlr, "pict");
    hdlr.insert(hdlr.end(), 13, 0);  // reserved, and an empty name
    std::vector<uint8_t> pitm;
    PutBig(&pitm, 1, 2);

    std::vector<uint8_t> iloc = {0x44, 0x00};  // 4-byte offsets and lengths, no base offset
    PutBig(&iloc, count + 1, 2);
    uint32_t offset = data_start;
    // Each call moves offset past its item, so the calls must follow the order of the data box:
    // with data at 500, the 8 bytes of the grid's description put the first tile at 508.
    auto put_item = [&](uint32_t id, uint32_t length) {
      PutBig(&iloc, id, 2);
      PutBig(&iloc, 0, 2);  // data reference: this file
      PutBig(&iloc, 1, 2);  // one extent
      PutBig(&iloc, offset, 4);
      PutBig(&iloc, length, 4);
      offset += length;
    };
    put_item(1, uint32_t(grid_data.size()));
    for (uint32_t i = 0; i < count; ++i) put_item(i + 2, uint32_t(tiles[i].data.size()));

    std::vector<uint8_t> iinf;
    PutBig(&iinf, count + 1, 2);
    auto put_infe = [&](uint32_t id, const char* type, bool hidden) {
      std::vector<uint8_t> infe;
      PutBig(&infe, id, 2);
      PutBig(&infe, 0, 2);  // no protection
      PutType(&infe, type);
      infe.push_back(0);  // an empty name
      // Version 2 entries have 16-bit item numbers and a type; flag bit 0 marks the item as
      // hidden.
      Append(&iinf, MakeFullBox("infe", 2u << 24 | (hidden ? 1 : 0), infe));
    };
    put_infe(1, "grid", false);
    for (uint32_t i = 0; i < count; ++i) put_infe(i + 2, av1 ? "av01" : "hvc1", true);

    std::vector<uint8_t> dimg;
    // Item 1 is derived from the items listed; their order decides which cell of the grid each
    // tile fills, row by row.
    PutBig(&dimg, 1, 2);
    PutBig(&dimg, count, 2);
    for (uint32_t i = 0; i < count; ++i) PutBig(&dimg, i + 2, 2);

    // Properties: 1 the codec's configuration (every tile's is the same), 2 a tile's size,
    // 3 the grid's.
    std::vector<uint8_t> ipco = tiles[0].config;
    // Properties are numbered by their order in this box, so adding or moving one changes the
    // numbers used in ipma below.
    Append(&ipco, Ispe(uint32_t(tile_spacing), uint32_t(grid.tile_height)));
    Append(&ipco, Ispe(uint32_t(grid.declared_width ? grid.declared_width : canvas_width),
                       uint32_t(grid.declared_height ? grid.declared_height : image.height)));
    std::vector<uint8_t> ipma;
    PutBig(&ipma, count + 1, 4);
    PutBig(&ipma, 1, 2);
    // One association, property 3. In each association byte the top bit means essential and the
    // rest is the number, so a tile's 0x81 is property 1, essential.
    ipma.insert(ipma.end(), {1, 3});
    for (uint32_t i = 0; i < count; ++i) {
      PutBig(&ipma, i + 2, 2);
      ipma.insert(ipma.end(), {2, 0x81, 2});  // the configuration is essential
    }
    std::vector<uint8_t> iprp = MakeBox("ipco", ipco);
    Append(&iprp, MakeFullBox("ipma", 0, ipma));

    std::vector<uint8_t> meta = MakeFullBox("hdlr", 0, hdlr);
    Append(&meta, MakeFullBox("pitm", 0, pitm));
    Append(&meta, MakeFullBox("iloc", 0, iloc));
    Append(&meta, MakeFullBox("iinf", 0, iinf));
    Append(&meta, MakeFullBox("iref", 0, MakeBox("dimg", dimg)));
    Append(&meta, MakeBox("iprp", iprp));
    return MakeFullBox("meta", 0, meta);
  };
  // The offsets' widths are fixed, so the box's size does not depend on where the data starts.
  const size_t meta_size = meta_at(0).size();
  std::vector<uint8_t> file = ftyp;
  // The data starts after ftyp, meta and the 8-byte header of the mdat box, which is where the
  // first item's offset has to point.
  Append(&file, meta_at(uint32_t(ftyp.size() + meta_size + 8)));
  // The same order as the put_item calls, or the stored offsets would point at the wrong tiles.
  std::vector<uint8_t> mdat = grid_data;
  for (const CodedImage& tile : tiles) Append(&mdat, tile.data);
  Append(&file, MakeBox("mdat", mdat));
  return file;
}
