// The JPEG loader: the library decodes, we feed it and pack what it gives.
//
// The whole file is read into memory first, and a source manager of our own hands it to the
// library in 4096-byte pieces through a buffer the library owns. When the data end before the
// picture does, the source warns and makes up an end-of-image marker, so the library finishes
// the picture from what it has rather than failing.
//
// The decoded rows are handed out one at a time (OpenJpegRows); the whole-picture load is
// built on them. A photo whose EXIF block gives an orientation other than 1 is turned
// (image/orientation.h): mirrored left to right row by row, otherwise decoded whole and then
// turned. The library keeps the APP1 segments for us to find the EXIF block among them; every
// other segment it skips, as before.
//
// The file's JFIF header may state the pixel density. Text recognition reads type better
// when it knows its size, so the rows carry it, taken as Leptonica (the picture reader of the
// tesseract command) takes it: dots per inch as stated, dots per centimetre times 2.54 rounded
// half up, nothing for a density that is only an aspect ratio (unit 0).
//
// Errors inside the library end in its error_exit method, which must not return. Ours prints
// the library's message and jumps back with longjmp to the call that asked for the header or
// a row, which then fails; the row source destroys the decompressor when it goes. A longjmp
// skips C++ destructors, so everything that owns memory lives in the row source, outside the
// frames the jump leaves, and the functions that call setjmp hold no objects at all.
#include "image/jpeg.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t declared before it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>

#include "image/exif_orientation.h"
#include "image/orientation.h"
#include "image/pixel_words.h"

namespace {

constexpr size_t kSourceBufferSize = 4096;

// The file bytes the source reads from; `position` counts the bytes already handed out.
struct FileImage {
  const uint8_t* data;
  uint32_t size;
  uint32_t position;
};

// The library's source record, extended by what our methods need.
struct FileImageSource {
  jpeg_source_mgr pub;  // first, so the library's pointer to it is a pointer to us
  FileImage* file;
  JOCTET* buffer;  // kSourceBufferSize bytes from the library's permanent pool
  boolean start_of_file;
};

FileImageSource* SourceOf(j_decompress_ptr cinfo) {
  return reinterpret_cast<FileImageSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
  SourceOf(cinfo)->start_of_file = TRUE;
}

// Never suspends: the whole file is at hand, so every call either delivers bytes or knows
// that there are none left.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  FileImageSource* src = SourceOf(cinfo);
  FileImage& file = *src->file;
  size_t count = std::min<size_t>(file.size - file.position, kSourceBufferSize);
  if (count > 0) std::memcpy(src->buffer, file.data + file.position, count);
  file.position += uint32_t(count);

  if (count == 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    count = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = count;
  src->start_of_file = FALSE;
  return TRUE;
}

// Skips marker segments the library does not read (comments, most application markers),
// which may span many buffer loads.
void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (size_t(count) > src->bytes_in_buffer) {
    count -= long(src->bytes_in_buffer);
    (*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// Points the decompressor at `file`. A source record of ours already on the decompressor is
// reused; otherwise the record and its buffer come from the library's permanent pool and go
// with the decompressor.
void UseFileImageSource(j_decompress_ptr cinfo, FileImage* file) {
  if (cinfo->src == nullptr || cinfo->src->init_source != InitSource) {
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* src = static_cast<FileImageSource*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(FileImageSource)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, kSourceBufferSize));
    cinfo->src = &src->pub;
  }
  FileImageSource* src = SourceOf(cinfo);
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;  // the first read fills
  src->pub.next_input_byte = nullptr;
  src->file = file;
}

struct ErrorManager {
  jpeg_error_mgr pub;  // first, as the library sees only this
  std::jmp_buf escape;
};

// The library's message goes out as it would by default; then back to the loader.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->escape, 1);
}

// Everything one decoding owns, kept outside the frames that call setjmp.
struct Decoding {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  FileImage file;
  JSAMPROW row[1];  // one decoded row, inside the library's picture pool
};

// x / 255, rounded to nearest, for x up to 255 * 255.
inline uint32_t DivideBy255(uint32_t x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// One decoded row into pixel words, the top byte 0. Each case reads exactly the
// output_components bytes a pixel has in the row.
void PackRow(const JSAMPLE* row, uint32_t* out, uint32_t width, J_COLOR_SPACE space,
             bool inverted_inks) {
  switch (space) {
    case JCS_RGB:
      PackRgb(row, out, width);
      break;
    case JCS_GRAYSCALE:
      for (uint32_t i = 0; i < width; ++i) out[i] = uint32_t(row[i]) * 0x010101u;
      break;
    case JCS_CMYK:
      // Without a colour profile, inks become light by the plain multiplicative formula
      // red = (1 - cyan)(1 - black), green = (1 - magenta)(1 - black),
      // blue = (1 - yellow)(1 - black), on a 0-255 scale. Adobe's programs, which write
      // nearly every CMYK JPEG and mark it with their APP14 marker, store each ink inverted
      // (255 means no ink), and the library hands the values out as stored; for those the
      // stored values are 1 - ink already.
      for (uint32_t i = 0; i < width; ++i, row += 4) {
        uint32_t c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted_inks) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[i] = Word(DivideBy255(c * k), DivideBy255(m * k), DivideBy255(y * k));
      }
      break;
    default:
      break;  // refused before decoding started
  }
}

int ComponentsOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return 1;
    case JCS_RGB:
      return 3;
    case JCS_CMYK:
      return 4;
    default:
      return 0;
  }
}

// The header read and the decompression started. Any library error leaves it by longjmp.
void Start(Decoding& d) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  jpeg_create_decompress(&cinfo);
  UseFileImageSource(&cinfo, &d.file);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);  // every APP1 segment whole: EXIF, XMP
  jpeg_read_header(&cinfo, TRUE);

  // The library's defaults choose the output colours: RGB for YCbCr and RGB files, grey for
  // greyscale, CMYK for CMYK and YCCK. Files of any other number of components are not
  // pictures we can show.
  if (ComponentsOf(cinfo.out_color_space) == 0) ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
  // A tiny file may declare 65500 x 65500 pixels; refuse before anything is allocated.
  if (uint64_t(cinfo.image_width) * cinfo.image_height > kMaxImagePixels) {
    std::longjmp(d.error.escape, 1);
  }

  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != ComponentsOf(cinfo.out_color_space)) {
    ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
  }
  // The row buffer comes from the library's picture pool and goes with the decompressor. It
  // starts 8 bytes past an alignment on purpose: libjpeg-turbo writes rows that start on a
  // 16-byte boundary with non-temporal stores, which leave the row in memory rather than in the
  // cache, where packing it moments later would have to fetch it back (a tenth of a large
  // picture's decoding time). Rows that start elsewhere are written through the cache.
  const size_t row_bytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
  auto* pool = static_cast<JSAMPLE*>((*cinfo.mem->alloc_large)(
      reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, row_bytes + 32));
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(pool) + 15) / 16 * 16;
  d.row[0] = reinterpret_cast<JSAMPLE*>(aligned + 8);
}

// The next row, packed into `out`; after the last, the decompression is finished. Any library
// error leaves it by longjmp.
void ReadOne(Decoding& d, uint32_t* out) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  // Our source never suspends, so each call delivers its row.
  if (jpeg_read_scanlines(&cinfo, d.row, 1) != 1) std::longjmp(d.error.escape, 1);
  PackRow(d.row[0], out, cinfo.output_width, cinfo.out_color_space, cinfo.saw_Adobe_marker);
  if (cinfo.output_scanline == cinfo.output_height) jpeg_finish_decompress(&cinfo);
}

// These call the parts above where an error can jump back to. They hold no objects of their
// own, so nothing is skipped when it does.
bool Guarded(void (*part)(Decoding&), Decoding& d) {
  if (setjmp(d.error.escape) != 0) return false;
  part(d);
  return true;
}

bool Guarded(void (*part)(Decoding&, uint32_t*), Decoding& d, uint32_t* out) {
  if (setjmp(d.error.escape) != 0) return false;
  part(d, out);
  return true;
}

// The resolution the JFIF header states, in dots per inch, as Leptonica reads it.
int32_t JfifResolution(unsigned unit, unsigned density) {
  if (unit == 1) return int32_t(density);
  if (unit == 2) return int32_t(density * 2.54 + 0.5);
  return 0;
}

// The orientation of the first EXIF block among the APP1 segments the library kept.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      return ExifOrientation(m->data, m->data_length);
    }
  }
  return 1;
}

class JpegRows : public RowSource {
 public:
  // Null when the header cannot be read or the picture is not one we can show. The stored
  // picture's rows, and in *orientation how they are to be turned.
  static std::unique_ptr<JpegRows> Open(const uint8_t* data, size_t size, int* orientation) {
    if (size > UINT32_MAX) return nullptr;  // no picture we can hold is stored in a larger file
    std::unique_ptr<JpegRows> rows(new JpegRows);
    Decoding& d = *rows->d_;
    d.file = FileImage{data, uint32_t(size), 0};
    d.cinfo.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = ErrorExit;
    if (!Guarded(Start, d)) return nullptr;
    rows->width_ = int32_t(d.cinfo.output_width);
    rows->height_ = int32_t(d.cinfo.output_height);
    rows->x_resolution_ = JfifResolution(d.cinfo.density_unit, d.cinfo.X_density);
    rows->y_resolution_ = JfifResolution(d.cinfo.density_unit, d.cinfo.Y_density);
    *orientation = OrientationOf(d.cinfo);
    return rows;
  }

  ~JpegRows() override { jpeg_destroy_decompress(&d_->cinfo); }

  bool ReadRow(uint32_t* out) override {
    if (failed_ || d_->cinfo.output_scanline >= d_->cinfo.output_height) return false;
    failed_ = !Guarded(ReadOne, *d_, out);
    return !failed_;
  }

 private:
  JpegRows() : d_(new Decoding{}) {}  // zeroed: destroying an uncreated decompressor is harmless

  std::unique_ptr<Decoding> d_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<RowSource> OpenJpegRows(const uint8_t* data, size_t size) {
  int orientation = 1;
  std::unique_ptr<JpegRows> rows = JpegRows::Open(data, size, &orientation);
  if (!rows) return nullptr;
  return Oriented(std::move(rows), orientation);
}
