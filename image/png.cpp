// The PNG loader: libpng decodes from the file's image in memory, one row at a time.
//
// libpng is set to hand out 8-bit samples whatever the file stores: palettes looked up,
// 1, 2 and 4-bit greys scaled to 0...255, tRNS chunks turned into an alpha channel, 16-bit
// samples rounded (png_set_scale_16 gives exactly (v + 128) / 257), grey copied into red,
// green and blue, and the bytes of each pixel in the order blue, green, red, alpha (or a zero
// filler byte), which is the little-endian order of our pixel word. So libpng writes each row
// straight into the picture, and rows with alpha are then laid over white where they are.
// The commonest file, 8-bit RGB without transparency, is read as stored and packed by the
// same shuffle as JPEG rows, which costs less than libpng's filler and swap.
//
// Every chunk but the five that make the picture (IHDR, PLTE, tRNS, IDAT, IEND) and pHYs is
// skipped unread, so gamma, colour profiles and text change nothing and cannot fail a load. The
// pHYs chunk states the pixels per metre; the rows carry it as text recognition's picture
// reader (Leptonica) converts it, to dots per inch: pixels per metre / 39.37, rounded half up,
// and none for a chunk whose unit is not the metre. A damaged pHYs chunk is one more warning
// libpng steps over. Reading
// stops after the last row: what follows the image data holds nothing we show, so a file cut
// after its image data still loads; one cut inside it fails, as libpng recovers nothing.
//
// An interlaced file stores its picture in seven passes over the whole picture, so no row is
// complete before the last pass has been read: its source decodes the whole picture into a
// buffer of its own when it opens, and hands the rows out of that.
//
// Errors inside libpng end in our error function, which prints the library's message and
// jumps back with longjmp to the function that called setjmp. A longjmp skips C++
// destructors, so the functions that call setjmp (the Guarded ones below) hold no objects,
// and between them and the jump there is only libpng and our read function, which holds
// none either.
#include "image/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "image/pixel_words.h"

namespace {

// The file bytes libpng reads from; `position` counts the bytes already handed out.
struct FileBytes {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void ReadFileBytes(png_structp png, png_bytep out, size_t count) {
  FileBytes& file = *static_cast<FileBytes*>(png_get_io_ptr(png));
  if (count > file.size - file.position) png_error(png, "Read Error");  // as libpng's own reader
  std::memcpy(out, file.data + file.position, count);
  file.position += count;
}

// The message goes out as libpng's default handler would print it; then back to the loader.
[[noreturn]] void ErrorExit(png_structp png, png_const_charp message) {
  std::fprintf(stderr, "libpng error: %s\n", message);
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, a palette index out of range) do not stop the
// picture, and the viewer is no place to print them.
void IgnoreWarning(png_structp, png_const_charp) {}

// How rows come out of libpng.
enum class RowKind {
  kStoredRgb,  // 8-bit RGB as stored, three bytes a pixel, packed by us
  kOpaque,     // blue, green, red and a zero filler byte: pixel words as they are
  kAlpha,      // blue, green, red, alpha: to be laid over white
};

bool GuardedReadInfo(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_info(png, info);
  return true;
}

bool GuardedStart(png_structp png, png_infop info, RowKind kind) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  if (kind != RowKind::kStoredRgb) {
    png_set_expand(png);  // palettes, low-bit greys, tRNS
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (kind == RowKind::kOpaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
  }
  png_read_update_info(png, info);
  return true;
}

bool GuardedReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool GuardedReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_image(png, rows);
  return true;
}

int32_t PixelsPerInch(png_uint_32 per_metre) {
  return int32_t(double(float(per_metre)) / 39.37 + 0.5);
}

class PngRows : public RowSource {
 public:
  PngRows(const uint8_t* data, size_t size) : file_{data, size, 0} {}
  ~PngRows() override { png_destroy_read_struct(&png_, &info_, nullptr); }

  // Reads the header and sets libpng up; false when the file is no PNG we can read.
  bool Open();
  bool ReadRow(uint32_t* out) override;

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  FileBytes file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  RowKind kind_ = RowKind::kOpaque;
  Buffer<uint8_t> stored_row_;  // kStoredRgb: the row as the file stores it
  Buffer<uint32_t> whole_;      // an interlaced picture, decoded when it opened
  int32_t next_row_ = 0;
  bool failed_ = false;
};

bool PngRows::Open() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, IgnoreWarning);
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return false;
  png_set_read_fn(png_, &file_, ReadFileBytes);
  // A negative count means every chunk libpng knows, except the five the picture needs.
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kPhys[] = "pHYs";
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, kPhys, 1);
  if (!GuardedReadInfo(png_, info_)) return false;

  // libpng has refused sides over its own limit (1,000,000), so both fit an int32_t.
  const uint32_t width = png_get_image_width(png_, info_);
  const uint32_t height = png_get_image_height(png_, info_);
  if (uint64_t(width) * height > kMaxImagePixels) return false;
  width_ = int32_t(width);
  height_ = int32_t(height);
  // Zero unless the unit is the metre. Leptonica divides a float by 39.37.
  x_resolution_ = PixelsPerInch(png_get_x_pixels_per_meter(png_, info_));
  y_resolution_ = PixelsPerInch(png_get_y_pixels_per_meter(png_, info_));
  // Deflate packs at most 1032 bytes into one (a 258-byte match in two bits), so a file of
  // less than a 1032nd of its rows' bytes cannot hold its picture: a short file declaring a
  // huge one is refused before anything is allocated, as a short Targa is.
  if (uint64_t(height) * png_get_rowbytes(png_, info_) / 1032 > file_.size) return false;

  const int colour_type = png_get_color_type(png_, info_);
  const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  const bool transparent =
      (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
  if (colour_type == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png_, info_) == 8 && !transparent &&
      !interlaced) {
    kind_ = RowKind::kStoredRgb;
  } else {
    kind_ = transparent ? RowKind::kAlpha : RowKind::kOpaque;
  }
  if (!GuardedStart(png_, info_, kind_)) return false;
  const size_t bytes_per_pixel = kind_ == RowKind::kStoredRgb ? 3 : 4;
  if (png_get_rowbytes(png_, info_) != bytes_per_pixel * width) return false;

  if (kind_ == RowKind::kStoredRgb) {
    stored_row_ = buffer_new<uint8_t>(bytes_per_pixel * width);
    return stored_row_ != nullptr;
  }
  if (!interlaced) return true;
  whole_ = buffer_new<uint32_t>(size_t(width) * height);
  Buffer<png_bytep> rows = buffer_new<png_bytep>(height);
  if (!whole_ || !rows) return false;
  for (uint32_t y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(whole_.get() + size_t(y) * width);
  }
  return GuardedReadImage(png_, rows.get());
}

bool PngRows::ReadRow(uint32_t* out) {
  if (failed_ || next_row_ >= height_) return false;
  const size_t width = size_t(width_);
  const int32_t y = next_row_++;
  if (whole_) {
    const uint32_t* row = whole_.get() + size_t(y) * width;
    if (kind_ == RowKind::kAlpha) {
      RowOverWhite(row, out, width);
    } else {
      std::memcpy(out, row, width * sizeof(uint32_t));
    }
    return true;
  }
  if (kind_ == RowKind::kStoredRgb) {
    if (!GuardedReadRow(png_, stored_row_.get())) return Fail();
    PackRgb(stored_row_.get(), out, uint32_t(width));
    return true;
  }
  if (!GuardedReadRow(png_, reinterpret_cast<png_bytep>(out))) return Fail();
  if (kind_ == RowKind::kAlpha) RowOverWhite(out, out, width);
  return true;
}

}  // namespace

std::unique_ptr<RowSource> OpenPngRows(const uint8_t* data, size_t size) {
  std::unique_ptr<PngRows> rows(new (std::nothrow) PngRows(data, size));
  if (!rows || !rows->Open()) return nullptr;
  return rows;
}
