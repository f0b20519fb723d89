// The layout of a BMP file, as far as this loader reads it (all numbers little-endian):
//
//   14-byte file header:  0 "BM"   10 where the pixels start (4 bytes)
//   then the bitmap header, whose first 4 bytes give its size:
//     12 (OS/2 1.x):  4 width (2 bytes)  6 height (2)  10 bits per pixel (2); 3-byte palette
//     16 to 124:      4 width (4)  8 height (4, negative: top row first)  14 bits per pixel (2)
//                     16 compression  24, 28 pixels per metre across, down  32 colours used
//                     40, 44, 48 red, green, blue masks  52 alpha mask (in 52-byte and longer
//                     headers); 4-byte palette entries (blue, green, red, unused)
//   a 40-byte header with bit fields is followed by its three masks (four with alpha);
//   then the palette, then (at the offset the file header gives) the pixels.
//
// Uncompressed rows are padded to whole 4-byte words and lie at known places, so they are read
// in any order straight from the file's bytes, the top row first. A run-length stream is a
// series of two-byte codes: a count and an index (a run of that pixel; RLE4's index byte holds
// two pixels that alternate), or a zero and 0 (end of row), 1 (end of picture), 2 (move right
// and up by the next two bytes) or n >= 3 (n pixels stored as they are, padded to an even
// number of bytes). Its rows can only be found by decoding from the start, so a run-length
// picture is decoded whole, black where nothing is written, before its first row is handed out.
#include "image/bmp.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/pixel_words.h"

namespace {

constexpr size_t kFileHeaderSize = 14;

uint32_t U16(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool KnownHeaderSize(uint32_t size) {
  switch (size) {
    case 12:   // OS/2 1.x, and Windows' BITMAPCOREHEADER
    case 16:   // OS/2 2.x, shortened
    case 40:   // Windows' BITMAPINFOHEADER
    case 52:   // the same with three masks
    case 56:   // the same with four
    case 64:   // OS/2 2.x
    case 108:  // V4
    case 124:  // V5
      return true;
    default:
      return false;
  }
}

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,  // in OS/2 2.x headers: Huffman coding, which we refuse
  kAlphaBitFields = 6,
};

// One colour channel of a 16 or 32-bit pixel: its mask, and its value widened to 0-255.
struct Channel {
  uint32_t mask = 0;
  unsigned shift = 0, bits = 0;
  uint8_t widened[1024] = {};  // for masks of up to 10 bits

  void Set(uint32_t m) {
    mask = m;
    if (m == 0) return;
    shift = unsigned(__builtin_ctz(m));
    bits = 32 - unsigned(__builtin_clz(m)) - shift;
    if (bits <= 10) {
      for (uint32_t v = 0; v < (1u << bits); ++v) widened[v] = uint8_t(Widen(v));
    }
  }

  uint32_t Widen(uint64_t v) const {
    const uint64_t most = (uint64_t{1} << bits) - 1;
    return uint32_t((v * 255 + most / 2) / most);
  }

  uint32_t Of(uint32_t pixel) const {
    if (mask == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    return bits <= 10 ? widened[v] : Widen(v);
  }
};

enum class Coding { kIndexed, kBgr, kMasked, kRunLength8, kRunLength4 };

// What the headers say, once checked.
struct Layout {
  uint32_t width = 0, height = 0;
  bool top_first = false;
  unsigned bits = 0;
  Coding coding = Coding::kIndexed;
  size_t offset = 0;           // where the pixels start
  size_t stride = 0;           // bytes per stored row, padding included
  uint32_t palette[256] = {};  // pixel words; black beyond the file's palette
  Channel red, green, blue, alpha;
  bool has_alpha = false;
  bool plain_32 = false;  // 32 bits, 8-8-8 masks in the usual places and no alpha
  int32_t x_resolution = 0, y_resolution = 0;
};

// The resolution as Leptonica takes it from the pixels per metre.
int32_t PixelsPerInch(int32_t per_metre) {
  return per_metre > 0 ? int32_t(double(float(per_metre)) / 39.37 + 0.5) : 0;
}

bool ReadLayout(const uint8_t* data, size_t size, Layout* l) {
  if (!IsBmpStart(data, size)) return false;
  const size_t header_size = U32(data + kFileHeaderSize);
  if (size - kFileHeaderSize < header_size) return false;
  const uint8_t* h = data + kFileHeaderSize;
  const bool core = header_size == 12;
  const bool os2 = header_size == 16 || header_size == 64;
  int64_t width, height;
  uint32_t compression = kRgb, colours_used = 0;
  if (core) {
    width = U16(h + 4), height = U16(h + 6), l->bits = U16(h + 10);
  } else {
    width = int32_t(U32(h + 4)), height = int32_t(U32(h + 8)), l->bits = U16(h + 14);
    if (header_size >= 20) compression = U32(h + 16);
    if (header_size >= 32) {
      l->x_resolution = PixelsPerInch(int32_t(U32(h + 24)));
      l->y_resolution = PixelsPerInch(int32_t(U32(h + 28)));
    }
    if (header_size >= 36) colours_used = U32(h + 32);
  }
  l->top_first = height < 0;
  height = height < 0 ? -height : height;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
    return false;
  }
  l->width = uint32_t(width), l->height = uint32_t(height);
  if (os2 && compression != kRgb && compression != kRle8 && compression != kRle4) return false;

  // The masks, and where the palette starts.
  size_t palette_at = kFileHeaderSize + header_size;
  uint32_t masks[4] = {};
  if (compression == kBitFields || compression == kAlphaBitFields) {
    if (l->bits != 16 && l->bits != 32) return false;
    const size_t count = compression == kAlphaBitFields ? 4 : 3;
    const uint8_t* at = h + 40;
    if (header_size == 40) {  // the masks follow the header
      if (size - palette_at < 4 * count) return false;
      at = data + palette_at;
      palette_at += 4 * count;
    } else if (header_size < 40 + 4 * count) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) masks[i] = U32(at + 4 * i);
  } else if (l->bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (l->bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }
  // A V4 or V5 header's alpha mask counts for any 16 or 32-bit picture.
  if (header_size >= 108 && (l->bits == 16 || l->bits == 32)) masks[3] = U32(h + 52);

  switch (compression) {
    case kRgb:
      if (l->bits == 24) {
        l->coding = Coding::kBgr;
      } else if (l->bits == 16 || l->bits == 32) {
        l->coding = Coding::kMasked;
      } else if (l->bits == 1 || l->bits == 2 || l->bits == 4 || l->bits == 8) {
        l->coding = Coding::kIndexed;
      } else {
        return false;
      }
      break;
    case kRle8:
      if (l->bits != 8) return false;
      l->coding = Coding::kRunLength8;
      break;
    case kRle4:
      if (l->bits != 4) return false;
      l->coding = Coding::kRunLength4;
      break;
    case kBitFields:
    case kAlphaBitFields:
      l->coding = Coding::kMasked;
      break;
    default:
      return false;  // JPEG or PNG inside, or a compression we do not know
  }

  // The pixels start after the headers, and after as much palette as the file holds.
  const uint64_t offset = U32(data + 10);
  if (offset < palette_at || offset >= size) return false;
  l->offset = size_t(offset);
  if (l->bits <= 8) {
    const size_t entry = core ? 3 : 4;
    size_t count = colours_used != 0 ? std::min<uint32_t>(colours_used, 256) : 1u << l->bits;
    count = std::min(count, (l->offset - palette_at) / entry);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = data + palette_at + i * entry;
      l->palette[i] = Word(p[2], p[1], p[0]);
    }
  }
  l->red.Set(masks[0]), l->green.Set(masks[1]), l->blue.Set(masks[2]), l->alpha.Set(masks[3]);
  l->has_alpha = masks[3] != 0;
  l->plain_32 = l->bits == 32 && !l->has_alpha && masks[0] == 0xFF0000 && masks[1] == 0xFF00 &&
                masks[2] == 0xFF;

  // Uncompressed, the file must hold every row; the last may lack its padding.
  l->stride = size_t((uint64_t(l->width) * l->bits + 31) / 32 * 4);
  if (l->coding == Coding::kRunLength8 || l->coding == Coding::kRunLength4) return true;
  const uint64_t last_row = (uint64_t(l->width) * l->bits + 7) / 8;
  return uint64_t(l->stride) * (l->height - 1) + last_row <= size - l->offset;
}

// One stored row into pixel words.
void ConvertRow(const Layout& l, const uint8_t* p, uint32_t* out) {
  const uint32_t width = l.width;
  switch (l.coding) {
    case Coding::kBgr:
      PackBgr(p, out, width);
      return;
    case Coding::kIndexed: {
      const unsigned bits = l.bits, per_byte = 8 / bits, mask = (1u << bits) - 1;
      for (uint32_t x = 0; x < width; ++x) {
        const unsigned shift = 8 - bits * (x % per_byte + 1);
        out[x] = l.palette[(p[x / per_byte] >> shift) & mask];
      }
      return;
    }
    case Coding::kMasked:
      if (l.plain_32) {
        for (uint32_t x = 0; x < width; ++x) out[x] = U32(p + 4 * size_t(x)) & 0xFFFFFF;
        return;
      }
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t pixel = l.bits == 16 ? U16(p + 2 * size_t(x)) : U32(p + 4 * size_t(x));
        const uint32_t word = Word(l.red.Of(pixel), l.green.Of(pixel), l.blue.Of(pixel));
        out[x] = l.has_alpha ? OverWhite(l.alpha.Of(pixel) << 24 | word) : word;
      }
      return;
    default:
      return;  // run-length pictures are decoded whole
  }
}

// Uncompressed rows straight from the file's bytes in memory.
class RawRows : public RowSource {
 public:
  RawRows(std::unique_ptr<Layout> layout, const uint8_t* data)
      : layout_(std::move(layout)), data_(data) {
    width_ = int32_t(layout_->width);
    height_ = int32_t(layout_->height);
    x_resolution_ = layout_->x_resolution;
    y_resolution_ = layout_->y_resolution;
  }

  bool ReadRow(uint32_t* out) override {
    if (next_ >= layout_->height) return false;
    const uint32_t stored = layout_->top_first ? next_ : layout_->height - 1 - next_;
    ++next_;
    ConvertRow(*layout_, data_ + layout_->offset + size_t(stored) * layout_->stride, out);
    return true;
  }

 private:
  std::unique_ptr<Layout> layout_;
  const uint8_t* data_;
  uint32_t next_ = 0;
};

// Follows a run-length stream from its start, writing its pixels into `picture` (rows from the
// top) when it is not null; without one, it only checks the stream. False when a code runs past
// the data, or the data end before the picture does without saying so (an end-of-picture code,
// or a last row complete). Pixels beyond a row's end are dropped, as are rows beyond the last.
bool RunLength(const Layout& l, const uint8_t* p, const uint8_t* end, Image* picture) {
  const bool four = l.coding == Coding::kRunLength4;
  uint64_t x = 0, y = 0;  // where the next pixel goes, counted in stored rows
  uint32_t* row = nullptr;
  auto at_row = [&] {
    row = picture != nullptr && y < l.height
              ? picture->pixels.get() + size_t(l.top_first ? y : l.height - 1 - y) * l.width
              : nullptr;
  };
  at_row();
  // `count` pixels, the i-th of which is index(i), from x on.
  auto put = [&](uint64_t count, auto index) {
    if (row != nullptr && x < l.width) {
      const uint64_t shown = std::min<uint64_t>(count, l.width - x);
      for (uint64_t i = 0; i < shown; ++i) row[x + i] = l.palette[index(i)];
    }
    x += count;
  };
  for (;;) {
    if (y >= l.height) return true;
    if (end - p < 2) return y == l.height - 1 && x >= l.width;
    const uint8_t count = p[0], code = p[1];
    p += 2;
    if (count > 0) {  // a run
      put(count, [&](uint64_t i) { return four ? (i % 2 == 0 ? code >> 4 : code & 15) : code; });
    } else if (code == 0) {  // end of row
      x = 0, ++y, at_row();
    } else if (code == 1) {  // end of picture
      return true;
    } else if (code == 2) {  // move right and up
      if (end - p < 2) return false;
      x += p[0], y += p[1], at_row();
      p += 2;
    } else {  // pixels as they are
      const size_t bytes = four ? (code + 1) / 2 : code;
      if (size_t(end - p) < bytes) return false;
      const uint8_t* stored = p;
      put(code, [&](uint64_t i) {
        return four ? (i % 2 == 0 ? stored[i / 2] >> 4 : stored[i / 2] & 15) : stored[i];
      });
      p += std::min(bytes + bytes % 2, size_t(end - p));  // the padding may be missing at the end
    }
  }
}

}  // namespace

bool IsBmpStart(const uint8_t* data, size_t size) {
  return data != nullptr && size >= kFileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M' &&
         KnownHeaderSize(U32(data + kFileHeaderSize));
}

std::unique_ptr<RowSource> OpenBmpRows(const uint8_t* data, size_t size) {
  auto layout = std::make_unique<Layout>();
  if (!ReadLayout(data, size, layout.get())) return nullptr;
  if (layout->coding != Coding::kRunLength8 && layout->coding != Coding::kRunLength4) {
    return std::make_unique<RawRows>(std::move(layout), data);
  }
  const uint8_t* stream = data + layout->offset;
  if (!RunLength(*layout, stream, data + size, nullptr)) return nullptr;
  ImagePtr picture = image_create(layout->width, layout->height);
  if (!picture) return nullptr;
  std::fill(picture->pixels.get(), picture->pixels.get() + picture->pixel_count(), 0);
  RunLength(*layout, stream, data + size, picture.get());
  auto rows = std::make_unique<PictureRows>(std::move(picture));
  rows->SetResolution(layout->x_resolution, layout->y_resolution);
  return rows;
}
