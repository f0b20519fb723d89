// The TIFF loader: libtiff reads the file from our memory through client procedures of our own,
// and its RGBA interface decodes the first page into the picture's own pixel words.
//
// The RGBA interface writes one 32-bit word a pixel, red in the low byte and alpha in the high
// one, straight into the picture's buffer; a pass over it then makes our pixel words (red in
// bits 16-23) and lays any alpha over white. The commonest file, 8-bit RGB without alpha, skips
// that pass: the interface's "put" step, which turns each decoded strip or tile into raster
// words, is replaced by ours, which writes our words at once with the same shuffle as JPEG rows.
//
// The interface's colours are premultiplied by alpha wherever the file's alpha is associated,
// and for RGB files whose alpha is not (libtiff multiplies those itself, rounding to nearest);
// grey with unassociated alpha comes as stored. Laid over white, a premultiplied colour c with
// alpha a is c + 255 - a, which for libtiff's rounding is exactly what OverWhite gives the
// colour before it was multiplied.
//
// libtiff reports through handlers set for each open file: errors are printed, warnings (tags
// it does not know, say) are not. It never ends the process.
#include "image/tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "image/orientation.h"
#include "image/pixel_words.h"

namespace {

// The file bytes libtiff reads from; `position` is where the next read starts.
struct FileBytes {
  const uint8_t* data;
  uint64_t size;
  uint64_t position;
};

tmsize_t ReadBytes(thandle_t handle, void* out, tmsize_t count) {
  FileBytes& file = *static_cast<FileBytes*>(handle);
  if (count <= 0 || file.position >= file.size) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(count), file.size - file.position);
  std::memcpy(out, file.data + file.position, size_t(n));
  file.position += n;
  return tmsize_t(n);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t SeekBytes(thandle_t handle, toff_t offset, int whence) {
  FileBytes& file = *static_cast<FileBytes*>(handle);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = file.size;
  // libtiff passes negative moves as huge unsigned numbers; they wrap round as intended.
  file.position = base + offset;
  return file.position;
}

// libtiff closes what it reads from when it is closed itself.
int CloseBytes(thandle_t handle) {
  delete static_cast<FileBytes*>(handle);
  return 0;
}

toff_t SizeOf(thandle_t handle) {
  return static_cast<FileBytes*>(handle)->size;
}

// The whole file is in memory already: libtiff reads strips and tiles straight from it.
int MapBytes(thandle_t handle, void** base, toff_t* size) {
  FileBytes& file = *static_cast<FileBytes*>(handle);
  *base = const_cast<uint8_t*>(file.data);
  *size = file.size;
  return 1;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

int PrintError(TIFF*, void*, const char* module, const char* format, va_list args) {
  std::fputs("libtiff error: ", stderr);
  if (module != nullptr && module[0] != '\0') std::fprintf(stderr, "%s: ", module);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  return 1;  // handled: libtiff's own handler stays quiet
}

int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The interface's state, ended however the decoding ends.
struct RgbaImage {
  TIFFRGBAImage img;
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&img);
  }
};

// Our put step for 8-bit RGB samples stored together, without alpha: `h` rows of `w` pixels
// into pixel words. `to_skew` words separate the raster's rows, `from_skew` pixels the decoded
// ones (both may be negative: the raster may be filled bottom row first).
void PutRgbWords(TIFFRGBAImage* img, uint32_t* out, uint32_t, uint32_t, uint32_t w, uint32_t h,
                 int32_t from_skew, int32_t to_skew, unsigned char* in) {
  const int samples = img->samplesperpixel;
  for (; h > 0; --h) {
    if (samples == 3) {
      PackRgb(in, out, w);
      in += 3 * size_t(w);
    } else {
      for (uint32_t x = 0; x < w; ++x, in += samples) out[x] = Word(in[0], in[1], in[2]);
    }
    out += w;
    out += to_skew;
    in += from_skew * samples;
  }
}

// The interface's words (red low, alpha high) into pixel words, in place.
void ToPixelWords(uint32_t* p, size_t count, bool alpha, bool premultiplied) {
  if (!alpha) {
    for (size_t i = 0; i < count; ++i) {
      const uint32_t v = p[i];
      p[i] = (v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = p[i], a = v >> 24;
    const uint32_t red = v & 0xFF, green = (v >> 8) & 0xFF, blue = (v >> 16) & 0xFF;
    if (premultiplied) {
      p[i] = Word(std::min(red + 255 - a, 255u), std::min(green + 255 - a, 255u),
                  std::min(blue + 255 - a, 255u));
    } else {
      p[i] = OverWhite(a << 24 | Word(red, green, blue));
    }
  }
}

// The resolution as Leptonica 1.82 (Debian 12's, which the tesseract command there reads
// pictures with) takes it from the tags: one stated alone serves for both; per centimetre times
// 2.54 rounded half up, any other unit as per inch, the fraction dropped; none when negative,
// not a number or beyond 2^29.
void ReadResolution(TIFF* tif, int32_t* x, int32_t* y) {
  uint16_t unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  const bool has_x = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1;
  const bool has_y = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) == 1;
  if (!has_x && !has_y) return;
  if (!has_x) xres = yres;
  if (!has_y) yres = xres;
  const float most = float(1 << 29);
  if (!(xres >= 0 && xres <= most && yres >= 0 && yres <= most)) return;  // NaN fails too
  if (unit == RESUNIT_CENTIMETER) {
    *x = int32_t(2.54 * xres + 0.5);
    *y = int32_t(2.54 * yres + 0.5);
  } else {
    *x = int32_t(xres);
    *y = int32_t(yres);
  }
}

// True when the directory libtiff has read is a page: neither a reduced-resolution copy of
// another nor a transparency mask.
bool IsPage(TIFF* tif) {
  uint32_t kind = 0;
  if (TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &kind) == 1 &&
      (kind & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) != 0) {
    return false;
  }
  uint16_t old_kind = 0;
  return !(TIFFGetField(tif, TIFFTAG_OSUBFILETYPE, &old_kind) == 1 &&
           old_kind == OFILETYPE_REDUCEDIMAGE);
}

// Reads directories from the first on until libtiff holds page `page`; false when the file has
// no such page.
bool ToPage(TIFF* tif, int page) {
  for (int seen = 0;;) {
    if (IsPage(tif) && seen++ == page) return true;
    if (TIFFReadDirectory(tif) != 1) return false;
  }
}

// Decodes the page libtiff holds; null when libtiff fails or the picture is refused.
std::unique_ptr<RowSource> DecodeDirectory(const TiffPtr& tif) {
  uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 ||
      width > INT32_MAX || height > INT32_MAX || uint64_t(width) * height > kMaxImagePixels) {
    return nullptr;
  }
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif.get(), message)) {
    std::fprintf(stderr, "libtiff error: %s\n", message);
    return nullptr;
  }
  RgbaImage rgba;
  rgba.begun = TIFFRGBAImageBegin(&rgba.img, tif.get(), 1, message) == 1;  // stop on an error
  if (!rgba.begun) {
    std::fprintf(stderr, "libtiff error: %s\n", message);
    return nullptr;
  }
  TIFFRGBAImage& img = rgba.img;
  // libtiff takes an extra sample of unspecified meaning for associated alpha; for us it is
  // what the file says, no alpha (Photoshop stores saved selections so). The colours are the
  // same either way, as libtiff leaves associated colours as stored.
  uint16_t extra_count = 0;
  const uint16_t* extra_kinds = nullptr;
  if (TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra_kinds) == 1 &&
      extra_count > 0 && extra_kinds != nullptr && extra_kinds[0] == EXTRASAMPLE_UNSPECIFIED) {
    img.alpha = 0;
  }
  // libtiff flips the picture for orientations 1 to 4. For 5 to 8, asked for the file's own
  // orientation, it hands the rows out as stored, and we turn them.
  const int orientation = img.orientation >= 1 && img.orientation <= 8 ? img.orientation : 1;
  img.req_orientation = orientation >= 5 ? img.orientation : uint16_t(ORIENTATION_TOPLEFT);
  const bool plain_rgb = img.photometric == PHOTOMETRIC_RGB && img.bitspersample == 8 &&
                         img.isContig && img.alpha == 0 && img.samplesperpixel >= 3 &&
                         img.Map == nullptr;
  if (plain_rgb) img.put.contig = PutRgbWords;

  ImagePtr picture = image_create(width, height);
  if (!picture) return nullptr;
  if (TIFFRGBAImageGet(&img, picture->pixels.get(), width, height) != 1) return nullptr;
  if (!plain_rgb) {
    const bool premultiplied =
        img.alpha == EXTRASAMPLE_ASSOCALPHA ||
        (img.alpha == EXTRASAMPLE_UNASSALPHA && img.photometric == PHOTOMETRIC_RGB);
    ToPixelWords(picture->pixels.get(), picture->pixel_count(), img.alpha != 0, premultiplied);
  }
  int32_t x_resolution = 0, y_resolution = 0;
  ReadResolution(tif.get(), &x_resolution, &y_resolution);
  auto rows = std::make_unique<PictureRows>(std::move(picture));
  rows->SetResolution(x_resolution, y_resolution);
  return Oriented(std::move(rows), orientation >= 5 ? orientation : 1);
}

}  // namespace

void TiffCloser::operator()(TIFF* tif) const {
  TIFFClose(tif);
}

TiffPtr OpenTiffBytes(const uint8_t* data, size_t size, bool quiet) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet ? IgnoreMessage : PrintError, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreMessage, nullptr);
  auto file = std::make_unique<FileBytes>(FileBytes{data, size, 0});
  // No file name: libtiff puts it before many messages, where it would say nothing.
  TiffPtr tif(TIFFClientOpenExt("", "r", file.get(), ReadBytes, WriteNothing, SeekBytes, CloseBytes,
                                SizeOf, MapBytes, UnmapNothing, options.get()));
  if (tif) file.release();  // closing the TIFF frees it
  return tif;
}

std::unique_ptr<RowSource> OpenTiffRows(const uint8_t* data, size_t size) {
  if (data == nullptr) return nullptr;
  const TiffPtr tif = OpenTiffBytes(data, size);
  return tif ? DecodeDirectory(tif) : nullptr;
}

int CountTiffPages(const uint8_t* data, size_t size, int most) {
  if (data == nullptr) return 0;
  const TiffPtr tif = OpenTiffBytes(data, size, /*quiet=*/true);
  if (!tif) return 0;
  int pages = 0;
  do {
    if (IsPage(tif.get())) ++pages;
  } while (pages <= most && TIFFReadDirectory(tif.get()) == 1);
  return pages;
}

std::unique_ptr<RowSource> OpenTiffPageRows(const uint8_t* data, size_t size, int page) {
  if (data == nullptr || page < 0) return nullptr;
  const TiffPtr tif = OpenTiffBytes(data, size);
  if (!tif || !ToPage(tif.get(), page)) return nullptr;
  return DecodeDirectory(tif);
}
