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

#include "image/pixel_words.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

// What the header says, once it has been checked.
struct Layout {
  uint32_t width, height;
  int bytes;  // per pixel: 3 or 4
  bool run_length, top_first, right_to_left;
  uint64_t offset;  // where the pixel data begin
  uint64_t size;    // of the whole file
  size_t row_bytes() const { return size_t(width) * size_t(bytes); }
};

// Reads the 18-byte header at `data` of a file of `size` bytes. False when it asks for
// anything but a true-colour picture of depth 24 or 32, when the picture is too large, or when
// the file cannot hold it.
bool ReadLayout(const uint8_t* data, uint64_t size, Layout* layout) {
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
  layout->offset = offset;
  layout->size = size;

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
void RawRow(const uint8_t* p, uint32_t width, bool right_to_left, uint32_t* out) {
  if (right_to_left) {
    for (uint32_t x = width; x-- > 0; p += kBytes) out[x] = PixelWord(p, kBytes);
  } else if (kBytes == 3) {
    PackBgr(p, out, width);
  } else {
    for (uint32_t x = 0; x < width; ++x, p += kBytes) out[x] = PixelWord(p, kBytes);
  }
}

void ConvertRow(const Layout& layout, const uint8_t* p, uint32_t* out) {
  if (layout.bytes == 3) {
    RawRow<3>(p, layout.width, layout.right_to_left, out);
  } else {
    RawRow<4>(p, layout.width, layout.right_to_left, out);
  }
}

// Uncompressed rows straight from the file's bytes in memory.
class RawRows : public RowSource {
 public:
  RawRows(const Layout& layout, const uint8_t* data) : layout_(layout), data_(data) {
    width_ = int32_t(layout.width);
    height_ = int32_t(layout.height);
  }

  bool ReadRow(uint32_t* out) override {
    if (next_ >= layout_.height) return false;
    const uint32_t stored = layout_.top_first ? next_ : layout_.height - 1 - next_;
    ++next_;
    ConvertRow(layout_, data_ + layout_.offset + size_t(stored) * layout_.row_bytes(), out);
    return true;
  }

 private:
  Layout layout_;
  const uint8_t* data_;
  uint32_t next_ = 0;
};

// Uncompressed rows read from the file a window of rows at a time: the picture's bytes never
// need to be in memory together. The window moves the way the rows are stored, so a file
// stored bottom row first is read from its end backwards, the top row first.
class FileRows : public RowSource {
 public:
  FileRows(const Layout& layout, PictureFile file) : layout_(layout), file_(std::move(file)) {
    width_ = int32_t(layout.width);
    height_ = int32_t(layout.height);
  }

  // False when the memory for the window cannot be had.
  bool Start() {
    const size_t row_bytes = std::max<size_t>(layout_.row_bytes(), 1);
    window_rows_ = uint32_t(std::max<size_t>(1, kWindowBytes / row_bytes));
    window_ = buffer_new<uint8_t>(size_t(window_rows_) * layout_.row_bytes());
    return window_ != nullptr;
  }

  bool ReadRow(uint32_t* out) override {
    if (failed_ || next_ >= layout_.height) return false;
    const uint32_t stored = layout_.top_first ? next_ : layout_.height - 1 - next_;
    ++next_;
    if (stored < first_ || stored >= first_ + count_) {
      count_ = std::min(window_rows_, layout_.height);
      first_ = layout_.top_first ? stored : stored + 1 - std::min(count_, stored + 1);
      count_ = std::min(count_, layout_.height - first_);
      const size_t bytes = size_t(count_) * layout_.row_bytes();
      if (!file_.ReadAt(layout_.offset + uint64_t(first_) * layout_.row_bytes(), window_.get(),
                        bytes)) {
        failed_ = true;
        return false;
      }
    }
    const uint8_t* row = window_.get() + size_t(stored - first_) * layout_.row_bytes();
    ConvertRow(layout_, row, out);
    return true;
  }

 private:
  // Large enough for few reads, small enough to stay in the cache.
  static constexpr size_t kWindowBytes = 128 * 1024;

  Layout layout_;
  PictureFile file_;
  Buffer<uint8_t> window_;
  uint32_t window_rows_ = 1;
  uint32_t first_ = 0, count_ = 0;  // the stored rows in the window
  uint32_t next_ = 0;
  bool failed_ = false;
};

// Run-length packets, decoded a stored row at a time; a packet may carry over into the next
// row.
class RunLengthDecoder {
 public:
  RunLengthDecoder(const Layout& layout, const uint8_t* data)
      : layout_(layout), p_(data + layout.offset), end_(data + layout.size) {}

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
    if (p_ == end_) return false;
    const uint8_t packet = *p_++;
    const uint32_t count = uint32_t(packet & 0x7F) + 1;
    if (count > pixels_left_) return false;  // a packet that overruns the picture
    pixels_left_ -= count;
    const size_t bytes = size_t(layout_.bytes);
    if (packet & 0x80) {
      if (size_t(end_ - p_) < bytes) return false;
      word_ = PixelWord(p_, layout_.bytes);
      p_ += bytes;
      run_ = count;
    } else {
      if (size_t(end_ - p_) < count * bytes) return false;
      literal_ = count;
    }
    return true;
  }

  Layout layout_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t pixels_left_ = uint64_t(layout_.width) * layout_.height;
  uint32_t rows_left_ = layout_.height;
  uint32_t run_ = 0, literal_ = 0;  // what is left of the current packet
  uint32_t word_ = 0;
};

class RunLengthRows : public RowSource {
 public:
  RunLengthRows(const Layout& layout, const uint8_t* data)
      : decoder_(layout, data), top_first_(layout.top_first) {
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
  if (layout.run_length) return std::make_unique<RunLengthRows>(layout, data);
  return std::make_unique<RawRows>(layout, data);
}

std::unique_ptr<RowSource> OpenTargaFileRows(PictureFile file, Buffer<uint8_t>* whole) {
  uint8_t header[kHeaderSize];
  Layout layout;
  if (file.size < kHeaderSize || !file.ReadAt(0, header, kHeaderSize) ||
      !ReadLayout(header, file.size, &layout)) {
    return nullptr;
  }
  if (!layout.run_length) {
    auto rows = std::make_unique<FileRows>(layout, std::move(file));
    return rows->Start() ? std::move(rows) : nullptr;
  }
  // Run-length rows are found only by decoding from the start, in memory.
  *whole = file.ReadAll();
  return *whole ? OpenTargaRows(whole->get(), size_t(file.size)) : nullptr;
}
