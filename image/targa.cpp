// The layout of a Targa file, as far as this loader reads it:
//
//   18-byte header:  0 image-ID length     1 colour-map type      2 image type
//                    5-6 colour-map length 7 colour-map entry bits
//                    12-13 width           14-15 height (both little-endian)
//                    16 bits per pixel     17 descriptor: bit 5 top row first,
//                                                         bit 4 rows right to left
//   then the image ID, then the colour map (when the map type is 1), then the pixels.
//
// Pixels are stored blue, green, red (and a fourth byte at depth 32), which is the
// little-endian order of our pixel word. Rows are stored bottom row first unless the
// descriptor says otherwise. In a run-length file a packet header's high bit marks a run
// of (low 7 bits + 1) copies of the single pixel behind it; otherwise that many raw pixels
// follow. Packets may run across row ends, never past the last pixel.
//
// Rows are handed out from the top. An uncompressed file's rows lie at known places and are
// read in any order; a run-length file's rows can only be found by decoding from the start,
// so one stored bottom row first is decoded whole before its top row is handed out.
#include "image/targa.h"

#include <algorithm>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are read little-endian");

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeTrueColourRle = 10;
constexpr uint8_t kDescriptorTopFirst = 0x20;
constexpr uint8_t kDescriptorRightToLeft = 0x10;

uint32_t ReadU16(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// A 24-bit pixel's top byte is written as 0 rather than left as whatever the memory held.
uint32_t PixelWord(const uint8_t* p, int bytes) {
  uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  if (bytes == 4) word |= uint32_t(p[3]) << 24;
  return word;
}

// A 24-bit pixel read as a 4-byte little-endian load with the byte that belongs to the next
// pixel masked off: one load instead of three. Only used where that byte is still inside the
// buffer.
inline uint32_t PixelWordWide(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word & 0xFFFFFF;
}

// What the header says, once it has been checked.
struct Layout {
  uint32_t width, height;
  int bytes;  // per pixel: 3 or 4
  bool run_length, top_first, right_to_left;
  const uint8_t* pixels;  // where the pixel data begin
  const uint8_t* end;     // the end of the file
};

// False when the header asks for anything but a true-colour picture of depth 24 or 32, when
// the picture is too large, or when the data cannot hold it.
bool ReadLayout(const uint8_t* data, size_t size, Layout* layout) {
  if (data == nullptr || size < kHeaderSize) return false;
  const uint8_t id_length = data[0];
  const uint8_t map_type = data[1];
  const uint8_t image_type = data[2];
  const uint32_t map_length = ReadU16(data + 5);
  const uint32_t map_entry_bits = data[7];
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];
  if (depth != 24 && depth != 32) return false;
  if (image_type != kTypeTrueColour && image_type != kTypeTrueColourRle) return false;

  uint64_t offset = kHeaderSize + id_length;
  if (map_type == 1) offset += uint64_t(map_length) * ((map_entry_bits + 7) / 8);
  if (offset > size) return false;

  layout->width = ReadU16(data + 12);
  layout->height = ReadU16(data + 14);
  layout->bytes = depth / 8;
  layout->run_length = image_type == kTypeTrueColourRle;
  layout->top_first = descriptor & kDescriptorTopFirst;
  layout->right_to_left = descriptor & kDescriptorRightToLeft;
  layout->pixels = data + offset;
  layout->end = data + size;

  // Before anything is allocated, the data must be able to hold the declared picture: all its
  // pixels when stored raw, and at least one packet per 128 pixels when run-length encoded. A
  // short file that declares a huge picture then costs nothing.
  const uint64_t pixels = uint64_t(layout->width) * layout->height;
  if (pixels > kMaxImagePixels) return false;
  const uint64_t least_data =
      layout->run_length ? (pixels + 127) / 128 * (1 + layout->bytes) : pixels * layout->bytes;
  return least_data <= size - offset;
}

// One stored row of raw pixels into pixel words, in the Image's left-to-right order.
template <int kBytes>
void RawRow(const uint8_t* p, const uint8_t* end, uint32_t width, bool right_to_left,
            uint32_t* out) {
  if (right_to_left) {
    for (uint32_t x = width; x-- > 0; p += kBytes) out[x] = PixelWord(p, kBytes);
  } else if (kBytes == 3 && size_t(end - p) > size_t(width) * kBytes) {
    for (uint32_t x = 0; x < width; ++x, p += kBytes) out[x] = PixelWordWide(p);
  } else {
    for (uint32_t x = 0; x < width; ++x, p += kBytes) out[x] = PixelWord(p, kBytes);
  }
}

class RawRows : public RowSource {
 public:
  explicit RawRows(const Layout& layout) : layout_(layout) {
    width_ = int32_t(layout.width);
    height_ = int32_t(layout.height);
  }

  bool ReadRow(uint32_t* out) override {
    if (next_ >= layout_.height) return false;
    const uint32_t stored = layout_.top_first ? next_ : layout_.height - 1 - next_;
    ++next_;
    const uint8_t* p = layout_.pixels + size_t(stored) * layout_.width * size_t(layout_.bytes);
    if (layout_.bytes == 3) {
      RawRow<3>(p, layout_.end, layout_.width, layout_.right_to_left, out);
    } else {
      RawRow<4>(p, layout_.end, layout_.width, layout_.right_to_left, out);
    }
    return true;
  }

 private:
  Layout layout_;
  uint32_t next_ = 0;
};

// Run-length packets, decoded a stored row at a time; a packet may carry over into the next
// row.
class RunLengthDecoder {
 public:
  explicit RunLengthDecoder(const Layout& layout) : layout_(layout), p_(layout.pixels) {}

  // The next stored row, in the Image's left-to-right order. False when the data end early
  // or a packet runs past the picture's last pixel.
  bool Row(uint32_t* out) {
    if (rows_left_ == 0) return false;
    --rows_left_;
    const int32_t step = layout_.right_to_left ? -1 : 1;
    uint32_t* at = layout_.right_to_left ? out + layout_.width - 1 : out;
    for (uint32_t left = layout_.width; left > 0;) {
      if (run_ == 0 && literal_ == 0 && !NextPacket()) return false;
      const uint32_t count = std::min(left, run_ > 0 ? run_ : literal_);
      for (uint32_t i = 0; i < count; ++i, at += step) {
        if (run_ > 0) {
          *at = word_;
        } else {
          *at = PixelWord(p_, layout_.bytes);
          p_ += layout_.bytes;
        }
      }
      (run_ > 0 ? run_ : literal_) -= count;
      left -= count;
    }
    return true;
  }

 private:
  bool NextPacket() {
    if (p_ == layout_.end) return false;
    const uint8_t packet = *p_++;
    const uint32_t count = uint32_t(packet & 0x7F) + 1;
    if (count > pixels_left_) return false;  // a packet that overruns the picture
    pixels_left_ -= count;
    const size_t bytes = size_t(layout_.bytes);
    if (packet & 0x80) {
      if (size_t(layout_.end - p_) < bytes) return false;
      word_ = PixelWord(p_, layout_.bytes);
      p_ += bytes;
      run_ = count;
    } else {
      if (size_t(layout_.end - p_) < count * bytes) return false;
      literal_ = count;
    }
    return true;
  }

  Layout layout_;
  const uint8_t* p_;
  uint64_t pixels_left_ = uint64_t(layout_.width) * layout_.height;
  uint32_t rows_left_ = layout_.height;
  uint32_t run_ = 0, literal_ = 0;  // what is left of the current packet
  uint32_t word_ = 0;
};

class RunLengthRows : public RowSource {
 public:
  explicit RunLengthRows(const Layout& layout) : decoder_(layout), top_first_(layout.top_first) {
    width_ = int32_t(layout.width);
    height_ = int32_t(layout.height);
  }

  bool ReadRow(uint32_t* out) override {
    if (failed_) return false;
    if (top_first_) return Keep(decoder_.Row(out));
    if (!whole_ && !DecodeWhole()) return false;
    if (next_ >= height_) return false;
    std::memcpy(out, whole_->pixels.get() + size_t(next_++) * size_t(width_),
                size_t(width_) * sizeof(uint32_t));
    return true;
  }

  ImagePtr TakeWholePicture() override {
    if (top_first_ || next_ > 0 || (!whole_ && !DecodeWhole())) return nullptr;
    return std::move(whole_);
  }

 private:
  bool Keep(bool ok) {
    failed_ = !ok;
    return ok;
  }

  // Stored bottom row first: every row is decoded before the top one can be handed out.
  bool DecodeWhole() {
    ImagePtr image = image_create(width_, height_);
    if (!image) return Keep(false);
    for (int32_t stored = 0; stored < height_; ++stored) {
      uint32_t* row = image->pixels.get() + size_t(height_ - 1 - stored) * size_t(width_);
      if (!decoder_.Row(row)) return Keep(false);
    }
    whole_ = std::move(image);
    return true;
  }

  RunLengthDecoder decoder_;
  bool top_first_;
  bool failed_ = false;
  ImagePtr whole_;
  int32_t next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> OpenTargaRows(const uint8_t* data, size_t size) {
  Layout layout;
  if (!ReadLayout(data, size, &layout)) return nullptr;
  if (layout.run_length) return std::make_unique<RunLengthRows>(layout);
  return std::make_unique<RawRows>(layout);
}

ImagePtr DecodeTarga(const uint8_t* data, size_t size) {
  std::unique_ptr<RowSource> rows = OpenTargaRows(data, size);
  return rows ? ReadAllRows(*rows) : nullptr;
}

ImagePtr LoadTarga(const char* name) {
  size_t size = 0;
  Buffer<uint8_t> data = file_load(name, &size);
  if (!data) return nullptr;
  return DecodeTarga(data.get(), size);
}
