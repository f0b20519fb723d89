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
#include "image/targa.h"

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
template <int kBytes>
inline uint32_t PixelWord(const uint8_t* p) {
  uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  if (kBytes == 4) word |= uint32_t(p[3]) << 24;
  return word;
}

// Where decoded pixels go: walks the file's storage order (row after row, each row in
// file order) and maps it to the Image's top-down, left-to-right order.
class PixelSink {
 public:
  PixelSink(Image& image, bool top_first, bool right_to_left)
      : image_(image), top_first_(top_first), step_(right_to_left ? -1 : 1), width_(image.width) {
    StartRow(0);
  }

  void Put(uint32_t word) {
    row_[column_] = word;
    column_ += step_;
    if (--left_in_row_ == 0) StartRow(stored_row_ + 1);
  }

 private:
  void StartRow(int32_t stored_row) {
    stored_row_ = stored_row;
    if (stored_row >= image_.height) return;
    const int32_t y = top_first_ ? stored_row : image_.height - 1 - stored_row;
    row_ = image_.pixels.get() + size_t(y) * size_t(width_);
    column_ = step_ > 0 ? 0 : width_ - 1;
    left_in_row_ = width_;
  }

  Image& image_;
  bool top_first_;
  int32_t step_;
  int32_t width_;
  int32_t stored_row_ = 0;
  uint32_t* row_ = nullptr;
  int32_t column_ = 0;
  int32_t left_in_row_ = 0;
};

// A 24-bit pixel read as a 4-byte little-endian load with the byte that belongs to the next
// pixel masked off: one load instead of three. Only used where that byte is still inside the
// buffer.
inline uint32_t PixelWordWide(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word & 0xFFFFFF;
}

template <int kBytes>
bool DecodeRaw(const uint8_t* p, const uint8_t* end, Image& image, bool top_first,
               bool right_to_left) {
  const uint64_t need = uint64_t(image.pixel_count()) * kBytes;
  if (uint64_t(end - p) < need) return false;
  const int32_t w = image.width;
  const size_t row_bytes = size_t(w) * kBytes;
  for (int32_t stored_row = 0; stored_row < image.height; ++stored_row) {
    const int32_t y = top_first ? stored_row : image.height - 1 - stored_row;
    uint32_t* out = image.pixels.get() + size_t(y) * size_t(w);
    if (kBytes == 3 && !right_to_left && size_t(end - p) > row_bytes) {
      for (int32_t x = 0; x < w; ++x, p += kBytes) out[x] = PixelWordWide(p);
    } else if (right_to_left) {
      for (int32_t x = w - 1; x >= 0; --x, p += kBytes) out[x] = PixelWord<kBytes>(p);
    } else {
      for (int32_t x = 0; x < w; ++x, p += kBytes) out[x] = PixelWord<kBytes>(p);
    }
  }
  return true;
}

template <int kBytes>
bool DecodeRle(const uint8_t* p, const uint8_t* end, Image& image, bool top_first,
               bool right_to_left) {
  size_t left = image.pixel_count();
  if (left == 0) return true;
  PixelSink sink(image, top_first, right_to_left);
  while (left > 0) {
    if (p == end) return false;
    const uint8_t packet = *p++;
    const size_t count = size_t(packet & 0x7F) + 1;
    if (count > left) return false;  // a packet that overruns the picture
    if (packet & 0x80) {
      if (size_t(end - p) < kBytes) return false;
      const uint32_t word = PixelWord<kBytes>(p);
      p += kBytes;
      for (size_t i = 0; i < count; ++i) sink.Put(word);
    } else {
      if (size_t(end - p) < count * kBytes) return false;
      for (size_t i = 0; i < count; ++i, p += kBytes) sink.Put(PixelWord<kBytes>(p));
    }
    left -= count;
  }
  return true;
}

}  // namespace

ImagePtr DecodeTarga(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kHeaderSize) return nullptr;

  const uint8_t id_length = data[0];
  const uint8_t map_type = data[1];
  const uint8_t image_type = data[2];
  const uint32_t map_length = ReadU16(data + 5);
  const uint32_t map_entry_bits = data[7];
  const uint32_t width = ReadU16(data + 12);
  const uint32_t height = ReadU16(data + 14);
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];

  if (depth != 24 && depth != 32) return nullptr;
  if (image_type != kTypeTrueColour && image_type != kTypeTrueColourRle) return nullptr;

  uint64_t offset = kHeaderSize + id_length;
  if (map_type == 1) offset += uint64_t(map_length) * ((map_entry_bits + 7) / 8);
  if (offset > size) return nullptr;

  // Before allocating anything, make sure the data can hold the declared picture: all its
  // pixels when stored raw, and at least one packet per 128 pixels when run-length encoded.
  // A short file that declares a huge picture then costs nothing.
  const uint64_t pixels = uint64_t(width) * height;
  const uint64_t bytes_per_pixel = depth / 8;
  const uint64_t least_data = image_type == kTypeTrueColour
                                  ? pixels * bytes_per_pixel
                                  : (pixels + 127) / 128 * (1 + bytes_per_pixel);
  if (least_data > size - offset) return nullptr;

  ImagePtr image = image_create(width, height);
  if (!image) return nullptr;

  const uint8_t* p = data + offset;
  const uint8_t* end = data + size;
  const bool top_first = descriptor & kDescriptorTopFirst;
  const bool right_to_left = descriptor & kDescriptorRightToLeft;
  bool ok;
  if (image_type == kTypeTrueColour) {
    ok = depth == 24 ? DecodeRaw<3>(p, end, *image, top_first, right_to_left)
                     : DecodeRaw<4>(p, end, *image, top_first, right_to_left);
  } else {
    ok = depth == 24 ? DecodeRle<3>(p, end, *image, top_first, right_to_left)
                     : DecodeRle<4>(p, end, *image, top_first, right_to_left);
  }
  if (!ok) return nullptr;
  return image;
}

ImagePtr LoadTarga(const char* name) {
  size_t size = 0;
  Buffer<uint8_t> data = file_load(name, &size);
  if (!data) return nullptr;
  return DecodeTarga(data.get(), size);
}
