// The writer works on samples chosen by our own code, so a libtiff error is a mistake in that
// code: it ends the program with libtiff's message.
#include "image/writers/tiff_write.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file being written, in memory; libtiff reads back what it wrote to rewrite directories.
struct MemoryFile {
  // Grows only in Write and never shrinks, so its size is the length of the file so far.
  // EncodeTiffPages returns these bytes as the result.
  std::vector<uint8_t> bytes;
  // Where the next Read or Write starts. Seek may set it beyond the end of `bytes`.
  uint64_t position = 0;
};

tmsize_t Read(thandle_t handle, void* out, tmsize_t count) {
  MemoryFile& f = *static_cast<MemoryFile*>(handle);
  // After a Seek beyond the end, this return keeps the unsigned subtraction below from wrapping
  // round to a huge count.
  if (f.position >= f.bytes.size()) return 0;
  const size_t n = std::min<size_t>(size_t(count), f.bytes.size() - f.position);
  std::memcpy(out, f.bytes.data() + f.position, n);
  f.position += n;
  return tmsize_t(n);
}

tmsize_t Write(thandle_t handle, void* in, tmsize_t count) {
  MemoryFile& f = *static_cast<MemoryFile*>(handle);
  // Grows the file only when the write passes its end; a write inside it overwrites and keeps the
  // length. With 10 bytes held and the position at 12, writing 4 makes 16 bytes, and bytes 10 and
  // 11 become zeros.
  if (f.bytes.size() < f.position + size_t(count)) f.bytes.resize(f.position + size_t(count));
  std::memcpy(f.bytes.data() + f.position, in, size_t(count));
  f.position += uint64_t(count);
  return count;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& f = *static_cast<MemoryFile*>(handle);
  // A negative offset arrives as a huge unsigned number; the 64-bit sum wraps round to the
  // intended place.
  const uint64_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.bytes.size() : 0;
  f.position = base + offset;
  return f.position;
}

// Nothing to release: the MemoryFile belongs to EncodeTiffPages, which still reads its bytes after
// TIFFClose.
int Close(thandle_t) {
  return 0;
}

toff_t Size(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->bytes.size();
}

// Returning 0 says the file cannot be mapped, so libtiff reads through Read and Seek. A pointer
// into `bytes` would not survive the next resize.
int NoMap(thandle_t, void**, toff_t*) {
  return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

int Fail(TIFF*, void*, const char* module, const char* format, va_list args) {
  std::fprintf(stderr, "EncodeTiff: %s: ", module != nullptr ? module : "");
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::abort();
}

// A result other than 0 tells libtiff that the warning is dealt with, so it does not go on to the
// process-wide handler.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// Success is exactly 1, because libtiff also reports failure as -1, which a plain truth test would
// let through. Results of another kind are converted before the call.
void Check(int ok, const char* what) {
  if (ok != 1) {
    std::fprintf(stderr, "EncodeTiff: %s failed\n", what);
    std::abort();
  }
}

// The samples of pixels [x0, x0 + w) of row y (which may lie beyond the picture's edge), of every
// sample or of one (`plane`), packed as the file stores them: high bits first below 8 bits,
// host-order words at 16.
std::vector<uint8_t> Packed(const TiffSamples& s, int y, int x0, int w, int plane) {
  const int per_pixel = plane < 0 ? s.samples : 1;
  const size_t count = size_t(w) * size_t(per_pixel);
  // Rounded up to whole bytes, so each row starts on a byte of its own: 10 one-bit samples take 2
  // bytes and leave 6 bits unused. The zero fill matters, because samples below 8 bits are ORed
  // in.
  std::vector<uint8_t> out((count * size_t(s.bits) + 7) / 8, 0);
  size_t i = 0;
  for (int x = x0; x < x0 + w; ++x) {
    for (int k = 0; k < per_pixel; ++k, ++i) {
      const int sample = plane < 0 ? k : plane;
      // A tile's pixels beyond the picture repeat its edge, as writers of lossy tiles do.
      const size_t at =
          size_t(std::min(y, s.height - 1)) * size_t(s.width) + size_t(std::min(x, s.width - 1));
      const uint16_t v = s.values[at * size_t(s.samples) + size_t(sample)];
      if (s.bits == 16) {
        // Host order is right for either byte order of file: libtiff swaps 16-bit samples itself
        // where the file's order differs.
        std::memcpy(out.data() + 2 * i, &v, 2);
      } else if (s.bits == 8) {
        out[i] = uint8_t(v);
      } else {
        const size_t bit = i * size_t(s.bits);
        // At 2 bits, sample 5 starts at bit 10, so it goes into byte 1, shifted left by 8 - 2 - 2
        // = 4: a value of 3 sets 0x30. A value of 2^bits or more would spill into the sample
        // before it.
        out[bit / 8] |= uint8_t(v << (8 - s.bits - int(bit % 8)));
      }
    }
  }
  return out;
}

// Adds one page at the end of the file: the tags, then the pixels, then the directory. The tags
// must come first, because libtiff settles the layout and the compressor when the first pixels are
// written.
void WritePage(TIFF* tif, const TiffSamples& s) {
  uint16_t photometric = PHOTOMETRIC_RGB;
  switch (s.colours) {
    case TiffSamples::Colours::kMinIsWhite:
      photometric = PHOTOMETRIC_MINISWHITE;
      break;
    case TiffSamples::Colours::kMinIsBlack:
      photometric = PHOTOMETRIC_MINISBLACK;
      break;
    case TiffSamples::Colours::kPalette:
      photometric = PHOTOMETRIC_PALETTE;
      break;
    case TiffSamples::Colours::kCmyk:
      photometric = PHOTOMETRIC_SEPARATED;
      break;
    case TiffSamples::Colours::kYCbCr:
      photometric = PHOTOMETRIC_YCBCR;
      break;
    case TiffSamples::Colours::kRgb:
      break;
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(s.bits));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s.samples));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(s.compression));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(s.orientation));
  if (s.subfile_type != 0) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, s.subfile_type);
  // Must follow the compression tag: libtiff knows the JPEG settings only once JPEG is the chosen
  // compression.
  if (s.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, s.jpeg_quality);
    if (s.colours == TiffSamples::Colours::kYCbCr) {
      // Lets the JPEG codec take RGB samples and convert them itself; otherwise it would expect
      // YCbCr samples.
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
  }
  if (s.colours == TiffSamples::Colours::kCmyk) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  if (s.extra != TiffSamples::Extra::kNone) {
    const uint16_t kind = s.extra == TiffSamples::Extra::kAssociatedAlpha ? EXTRASAMPLE_ASSOCALPHA
                          : s.extra == TiffSamples::Extra::kUnassociatedAlpha
                              ? EXTRASAMPLE_UNASSALPHA
                              : EXTRASAMPLE_UNSPECIFIED;
    // Declares exactly one extra sample, so s.samples must be the number of colours plus one, such
    // as 4 for RGB with alpha.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (s.colours == TiffSamples::Colours::kPalette) {
    const size_t n = size_t(1) << s.bits;
    std::vector<uint16_t> map = s.palette;
    // libtiff wants three separate tables. At 4 bits n is 16, so the reds start at 0, the greens
    // at 16 and the blues at 32, and the palette must hold 48 entries.
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  if (s.x_resolution != 0 || s.y_resolution != 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, s.x_resolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, s.y_resolution);
  }
  if (s.resolution_unit != 0)
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(s.resolution_unit));
  const int planes = s.planes ? s.samples : 1;
  if (s.tile > 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(s.tile));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(s.tile));
    for (int plane = 0; plane < planes; ++plane) {
      for (int y0 = 0; y0 < s.height; y0 += s.tile) {
        for (int x0 = 0; x0 < s.width; x0 += s.tile) {
          std::vector<uint8_t> tile;
          // Tiles are stored whole even at the right and bottom edges. With a width of 100 and
          // tiles of 64, the second tile covers columns 64 to 127, and Packed fills its last 28
          // columns from column 99.
          for (int y = y0; y < y0 + s.tile; ++y) {
            const std::vector<uint8_t> row = Packed(s, y, x0, s.tile, s.planes ? plane : -1);
            tile.insert(tile.end(), row.begin(), row.end());
          }
          const tmsize_t done = TIFFWriteTile(tif, tile.data(), uint32_t(x0), uint32_t(y0), 0,
                                              uint16_t(s.planes ? plane : 0));
          // TIFFWriteTile returns a byte count, or -1 on failure, so it is turned into the 1 that
          // Check expects.
          Check(done > 0 ? 1 : 0, "TIFFWriteTile");
        }
      }
    }
  } else {
    // The default strip size is worked out from the tags already set, so this has to come after
    // the size, sample and compression tags.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 s.rows_per_strip > 0 ? uint32_t(s.rows_per_strip)
                                      : TIFFDefaultStripSize(tif, uint32_t(-1)));
    // One whole plane after another, each from its top row down: a compressed strip has to be
    // written in order, and changing planes at every row would leave strips half done.
    for (int plane = 0; plane < planes; ++plane) {
      for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row = Packed(s, y, 0, s.width, s.planes ? plane : -1);
        Check(TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)),
              "TIFFWriteScanline");
      }
    }
  }
  // Ends this page and starts an empty directory, which is why WritePage sets all its tags afresh
  // for each page.
  Check(TIFFWriteDirectory(tif), "TIFFWriteDirectory");
}

}  // namespace

// `pages` must not be empty: at(0) throws std::out_of_range if it is. The first page alone decides
// the byte order.
std::vector<uint8_t> EncodeTiffPages(const std::vector<TiffSamples>& pages) {
  MemoryFile file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handlers are set for this one file, so other users of libtiff in the process keep theirs.
  TIFFOpenOptionsSetErrorHandlerExtR(options, Fail, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  // In libtiff's modes the "b" means big-endian, not binary; "l" means little-endian.
  TIFF* tif = TIFFClientOpenExt("EncodeTiff", pages.at(0).big_endian ? "wb" : "wl", &file, Read,
                                Write, Seek, Close, Size, NoMap, NoUnmap, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) std::abort();
  for (const TiffSamples& page : pages) WritePage(tif, page);
  // Closing flushes what libtiff still holds, so the bytes are complete only after this call.
  TIFFClose(tif);
  return file.bytes;
}

std::vector<uint8_t> EncodeTiff(const TiffSamples& samples) {
  std::vector<TiffSamples> pages = {samples};
  if (samples.second_page) {
    TiffSamples second = samples;
    second.second_page = false;
    // Inverts every sample within its range: at 8 bits, 200 becomes 55. As 2^bits - 1 is odd, no
    // sample keeps its value, so the two pages differ everywhere.
    for (uint16_t& v : second.values) v = uint16_t(((1u << samples.bits) - 1) - v);
    pages.push_back(second);
  }
  return EncodeTiffPages(pages);
}

// Relies on the defaults of TiffSamples for the rest: RGB, 8 bits, 3 samples, one page. The
// samples go in as red, green, blue, the order such a page stores.
std::vector<uint8_t> EncodeTiff(const Image& image, int compression, int rows_per_strip) {
  TiffSamples s;
  s.width = image.width, s.height = image.height;
  s.compression = compression;
  s.rows_per_strip = rows_per_strip;
  s.values.reserve(image.pixel_count() * 3);
  for (size_t i = 0; i < image.pixel_count(); ++i) {
    const uint32_t word = image.pixels[i];
    s.values.push_back(uint16_t((word >> 16) & 255));
    s.values.push_back(uint16_t((word >> 8) & 255));
    s.values.push_back(uint16_t(word & 255));
  }
  return EncodeTiff(s);
}
