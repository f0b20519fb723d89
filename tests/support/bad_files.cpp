#include "tests/support/bad_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>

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

using Bytes = std::vector<uint8_t>;

// An 18-byte Targa header; `extra` bytes of 0x55 follow it.
Bytes TargaHeader(uint8_t map_type, uint8_t image_type, uint16_t map_length, uint8_t map_bits,
                  uint16_t width, uint16_t height, uint8_t depth, size_t extra = 0) {
  Bytes header(18 + extra, 0x55);
  std::fill(header.begin(), header.begin() + 18, 0);
  auto put16 = [&](size_t at, uint16_t value) {
    header[at] = uint8_t(value);
    header[at + 1] = uint8_t(value >> 8);
  };
  header[1] = map_type;
  header[2] = image_type;
  put16(5, map_length);
  header[7] = map_bits;
  put16(12, width);
  put16(14, height);
  header[16] = depth;
  header[17] = 0x20;  // top row first
  return header;
}

Bytes Noise(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& byte : bytes) byte = uint8_t(random());
  return bytes;
}

Bytes Cut(const Bytes& bytes, size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + long(length));
}

// Where the baseline frame header (0xFF 0xC0) starts.
size_t FrameHeader(const Bytes& jpeg) {
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  }
  std::abort();  // our own compressor always writes one
}

// `tiff` with its ImageWidth and ImageLength made `width` and `height` (as LONGs).
Bytes TiffSized(Bytes tiff, uint32_t width, uint32_t height) {
  const size_t at = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | size_t(tiff[7]) << 24;
  const size_t entries = tiff[at] | tiff[at + 1] << 8;
  for (size_t e = 0; e < entries; ++e) {
    uint8_t* entry = tiff.data() + at + 2 + 12 * e;
    const uint32_t tag = entry[0] | entry[1] << 8;
    if (tag != 256 && tag != 257) continue;
    const uint32_t value = tag == 256 ? width : height;
    entry[2] = 4, entry[3] = 0;
    for (int k = 0; k < 4; ++k) entry[8 + k] = uint8_t(value >> (8 * k));
  }
  return tiff;
}

// `heif` with every ispe box (the stored size) saying `width` x `height`.
Bytes HeifStored(Bytes heif, uint32_t width, uint32_t height) {
  for (size_t at = 4; at + 16 <= heif.size(); ++at) {
    if (std::memcmp(heif.data() + at, "ispe", 4) != 0) continue;
    for (int k = 0; k < 4; ++k) {
      heif[at + 8 + size_t(k)] = uint8_t(width >> (24 - 8 * k));
      heif[at + 12 + size_t(k)] = uint8_t(height >> (24 - 8 * k));
    }
  }
  return heif;
}

Bytes FromHex(const char* hex) {
  Bytes bytes;
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    bytes.push_back(uint8_t(std::stoi(std::string(hex, 2), nullptr, 16)));
  }
  return bytes;
}

// A HEIC of 24 x 16 pixels, a grid of one tile whose own ispe box says 26482 x 26980: found by
// the HEIF fuzzer, it made libheif take two gigabytes and ten seconds to decode the tile before
// failing, until the loader set libheif's limit on every image's size. 1019 bytes.
const char kHugeTileHeic[] =
    "0000001c6674797068656963000000006d696631686569636d696166000002fc6d65746100000000000000216864"
    "6c72000000000000000070696374000000000000000002540000000000000e7069746d0000000000020000001869"
    "6461740000000000180010000000006772696400000060696c6f6301000000444000040001000000000000032000"
    "0100000000000000db0002000100000000000000010000000000000008000300000011000000fb00010000000000"
    "0000ab00040001000000000000000100000008000000080000006269696e6600000000000400000015696e666502"
    "00000100010000687663310000000015696e66650200000000020000677269640000000015696e66650200000100"
    "030000687663310000000015696e666502000000000400006772696400000001b169707270000001846970636f00"
    "000076687663430103700000000000000000001ef000fcfdf8f800000f03200001001840010c01ffff0370000003"
    "0090000003000003001eba0240210001002a42010103700000030090000003000003001ea020810596e96e92e6e0"
    "4040c0800000030080000003008422000100064401c0718312000000146973706500000000000000400000004000"
    "00001469737065000000000000001800000010000000107069786900000000030808080000007168766343010804"
    "0000000000000000001ef000fcfcf8f800000f03200001001740010c01ffff0408000003009ff800000300001eba"
    "024021000100264201010408000003009ff800000300001ec08204165ba5ba4b9b02000003000200000300021022"
    "000100064401c0718312000000146973706500000000000000400000004000000014697370650000000000000018"
    "000000100000000e7069786900000000010800000027617578430000000075726e3a6d7065673a686576633a3230"
    "31353a61757869643a31000000002569706d61000000000000000400010281020002020384000302850600040307"
    "88890000003669726566000000000000000e64696d670002000100010000000e64696d670004000100030000000e"
    "6175786c0004000100020000018e6d646174000000d72801ac64822ac541a028109fb89f56581c3e2a674b5febd9"
    "8454ce8a69afd55c6c0699b89c20fb27d14c546dfa8b8c75e63c21cdfd554328e666e0e0b92260ec663fffe4d7e7"
    "e578733e32fb4115ac4ca561da1c66e8201320689597414c0f38cf15c2cca003783299285c6d78259623ad1fcc5e"
    "4cb41cb41ae8985be8593816e5621e4914e304f268e891713177e7a7f2e650b4c008cb29d87a2c20b7691ed69afd"
    "670eca62acbe35b29539374c04752b2d4075c81a0550740004848a81c464b3dfbe35b29539374c04752b2d4075c8"
    "1a055074000484";

// `bmp` with its width and height (little-endian at 18 and 22) made `width` and `height`.
Bytes BmpSized(Bytes bmp, uint32_t width, uint32_t height) {
  for (int k = 0; k < 4; ++k) {
    bmp[18 + size_t(k)] = uint8_t(width >> (8 * k));
    bmp[22 + size_t(k)] = uint8_t(height >> (8 * k));
  }
  return bmp;
}

}  // namespace

std::vector<BadFile> BadFiles() {
  const ImagePtr picture = NoiseImage(48, 32, 7);
  const Bytes targa = EncodeTarga(*picture);
  TargaLayout rle_layout;
  rle_layout.run_length = true;
  const Bytes rle = EncodeTarga(*picture, rle_layout);
  const Bytes jpeg = EncodeJpeg(*picture);
  const size_t frame = FrameHeader(jpeg);

  // The frame header: marker (2), length (2), precision (1), height (2), width (2).
  Bytes huge_jpeg = jpeg;
  for (size_t i : {frame + 5, frame + 7}) huge_jpeg[i] = 0xFF, huge_jpeg[i + 1] = 0xDC;  // 65500

  // Well-formed pictures of kinds we do not read: 8-bit indices into a 24-bit colour map,
  // 8-bit grey, and 16-bit colour (5 bits a primary).
  Bytes mapped = TargaHeader(1, 1, 256, 24, 16, 8, 8);
  const Bytes map = Noise(256 * 3 + 16 * 8, 11);
  mapped.insert(mapped.end(), map.begin(), map.end());
  Bytes grey = TargaHeader(0, 3, 0, 0, 16, 8, 8);
  const Bytes grey_pixels = Noise(16 * 8, 12);
  grey.insert(grey.end(), grey_pixels.begin(), grey_pixels.end());
  Bytes sixteen = TargaHeader(0, 2, 0, 0, 16, 8, 16);
  const Bytes sixteen_pixels = Noise(16 * 8 * 2, 13);
  sixteen.insert(sixteen.end(), sixteen_pixels.begin(), sixteen_pixels.end());

  const Bytes bare_png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0, 13,
                          'I',  'H', 'D', 'R', 0,    0,    0,    48,   0,    0, 0, 32,
                          8,    2,   0,   0,   0,    0x6B, 0x2C, 0x44, 0x4A, 0, 0, 0,
                          0,    'I', 'E', 'N', 'D',  0xAE, 0x42, 0x60, 0x82};

  // A start-of-image marker and the next marker's 0xFF, then noise for the JPEG parser.
  Bytes jpeg_noise = {0xFF, 0xD8, 0xFF};
  const Bytes tail = Noise(4000, 14);
  jpeg_noise.insert(jpeg_noise.end(), tail.begin(), tail.end());

  // PNG: the picture, then the same bytes damaged. Chunks start at 8; the IHDR's size is at
  // 16-23 and its CRC at 29; its IDAT follows at 33.
  const Bytes png = EncodePng(*picture);
  Bytes png_crc = png;
  png_crc[33 + 8 + 20] ^= 0x10;  // a byte of the image data, so its CRC no longer matches
  auto png_sized = [&](uint32_t width, uint32_t height, uint8_t colour_type) {
    Bytes file = png;
    for (int i = 0; i < 4; ++i) {
      file[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
      file[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
    }
    file[25] = colour_type;
    FixPngCrcs(file.data(), file.size());
    return file;
  };

  // GIF: 64 colours, the picture's indices; one without an image; one declaring a huge screen.
  GifPicture gif_picture;
  gif_picture.width = 48, gif_picture.height = 32;
  for (uint32_t i = 0; i < 64; ++i) gif_picture.colours.push_back(i * 0x030201u);
  GifFrame gif_frame;
  gif_frame.width = 48, gif_frame.height = 32;
  const Bytes indices = Noise(48 * 32, 17);
  for (uint8_t index : indices) gif_frame.indices.push_back(index % 64);
  GifPicture no_image = gif_picture;
  gif_picture.frames.push_back(gif_frame);
  const Bytes gif = EncodeGif(gif_picture);
  Bytes huge_gif = gif;
  for (size_t i : {6, 7, 8, 9}) huge_gif[i] = 0xFF;  // 65535 x 65535

  // WebP: the picture lossy; its RIFF size damaged; an animation's canvas made 32768 x 16384
  // (the VP8X chunk's 24-bit width and height less one, little-endian at 24 and 27).
  const Bytes webp = EncodeWebp(*picture);
  Bytes webp_size = webp;
  webp_size[4] ^= 0x40;
  Bytes huge_webp =
      EncodeWebpAnimation(48, 32, {{picture.get(), 0, 0, {}}, {picture.get(), 0, 0, {}}});
  if (std::string(huge_webp.begin() + 12, huge_webp.begin() + 16) != "VP8X") std::abort();
  const uint8_t canvas[6] = {0xFF, 0x7F, 0x00, 0xFF, 0x3F, 0x00};
  std::copy(canvas, canvas + 6, huge_webp.begin() + 24);

  // TIFF: the picture in LZW strips; damaged in its first strip (after the 8-byte header).
  const Bytes tiff = EncodeTiff(*picture, 5, 8);
  Bytes tiff_damaged = tiff;
  for (size_t i = 8 + 20; i < 8 + 120; ++i) tiff_damaged[i] ^= 0xA5;

  // HEIF: the picture as HEIC and as AVIF; one whose meta box is no longer one.
  const Bytes heic = EncodeHeif(*picture);
  const Bytes avif = EncodeHeif(*picture, {HeifLayout::Codec::kAv1});
  Bytes heic_no_meta = heic;
  const auto meta = std::search(heic_no_meta.begin(), heic_no_meta.end(), std::begin("meta"),
                                std::end("meta") - 1);
  if (meta == heic_no_meta.end()) std::abort();
  std::copy_n("xeta", 4, meta);

  // BMP: 24-bit and RLE8 pictures (the run-length one of 64 colours).
  const Bytes bmp = EncodeBmp(*picture);
  BmpSamples rle_samples;
  rle_samples.compression = BmpSamples::Compression::kRunLength;
  rle_samples.bits = 8, rle_samples.width = 48, rle_samples.height = 32;
  for (uint32_t i = 0; i < 64; ++i) rle_samples.palette.push_back(i * 0x030201u);
  for (uint8_t index : indices) rle_samples.values.push_back(index % 64);
  const Bytes rle_bmp = EncodeBmp(rle_samples);
  Bytes bmp_offset = bmp;
  bmp_offset[13] = 0x7F;  // the pixels far beyond the file's end
  BmpSamples limit_rle = rle_samples;
  limit_rle.width = 16384, limit_rle.height = 16384;
  limit_rle.values.clear();
  limit_rle.pixel_bytes = {255, 1, 255, 2, 255, 3, 0, 0, 200, 4};  // no end of the picture

  // PDF: a page of text; the same with a password needed to open it, with a page tree claiming
  // millions of pages (and a trailer as many objects), with 150,000 pages in a file that could
  // hold them, with a page of a million points a side or of none; an object numbered 20,000,000
  // in a file whose cross-reference table is gone (Poppler would rebuild the table up to it);
  // no pages at all; and the header followed by noise.
  PdfLayout pdf;
  PdfPage text_page;
  text_page.lines = {{72, 720, 24, "Hello"}};
  pdf.pages = {text_page};
  const auto pdf_with = [&](const std::function<void(PdfLayout&)>& change) {
    PdfLayout layout = pdf;
    change(layout);
    return EncodePdf(layout);
  };
  Bytes pdf_rebuilt = pdf_with([](PdfLayout& l) { l.stray_object = 20000000; });
  const auto startxref = std::search(pdf_rebuilt.begin(), pdf_rebuilt.end(),
                                     std::begin("startxref"), std::end("startxref") - 1);
  if (startxref == pdf_rebuilt.end()) std::abort();
  pdf_rebuilt.erase(startxref, pdf_rebuilt.end());
  Bytes pdf_noise = Noise(4000, 17);
  std::copy_n("%PDF-1.7\n", 9, pdf_noise.begin());

  using Kind = BadFile::Kind;
  using Says = BadFile::Says;
  return {
      {"empty.jpg", "an empty file named .jpg", Kind::kFile, {}, Says::kNotAPicture},
      {"empty.tga", "an empty Targa file", Kind::kFile, {}},
      {"cut-pixels.tga", "a Targa cut in its pixels", Kind::kFile,
       Cut(targa, 18 + targa.size() / 2)},
      {"cut-rle.tga", "a run-length Targa stream cut short", Kind::kFile, Cut(rle, rle.size() / 2)},
      {"cut-header.jpg", "a JPEG cut in its frame header", Kind::kFile, Cut(jpeg, frame + 6),
       Says::kLibraryError},
      {"huge.tga", "a Targa declaring 65535 x 65535 in a few bytes", Kind::kFile,
       TargaHeader(0, 2, 0, 0, 65535, 65535, 24, 12)},
      {"limit.tga", "a Targa declaring 16384 x 16384 (2^28 pixels) in a few bytes", Kind::kFile,
       TargaHeader(0, 2, 0, 0, 16384, 16384, 32, 12)},
      {"limit-rle.tga", "a run-length Targa declaring 16384 x 16384 in a few bytes", Kind::kFile,
       TargaHeader(0, 10, 0, 0, 16384, 16384, 24, 12)},
      {"huge.jpg", "a JPEG whose frame declares 65500 x 65500", Kind::kFile, huge_jpeg},
      {"mapped.tga", "a colour-mapped Targa", Kind::kFile, mapped},
      {"grey.tga", "a greyscale Targa", Kind::kFile, grey},
      {"sixteen.tga", "a 16-bit Targa", Kind::kFile, sixteen},
      {"targa.png", "a good Targa named .png", Kind::kFile, targa, Says::kNotAPicture},
      {"x.jpg", "a folder named x.jpg", Kind::kDirectory, {}},
      {"missing.tga", "a path to nothing", Kind::kMissing, {}},
      {"pipe.tga", "a named pipe nobody writes to", Kind::kPipe, {}},
      {"png.jpg", "a PNG with no image data, named .jpg", Kind::kFile, bare_png,
       Says::kLibraryError},
      {"random.jpg", "random bytes named .jpg", Kind::kFile, Noise(4000, 15), Says::kNotAPicture},
      {"random.tga", "random bytes named .tga", Kind::kFile, Noise(4000, 16)},
      {"soi-random.jpg", "a start-of-image marker and random bytes", Kind::kFile, jpeg_noise,
       Says::kLibraryError},
      {"cut.png", "a PNG cut in its image data", Kind::kFile, Cut(png, png.size() / 2),
       Says::kLibraryError},
      {"crc.png", "a PNG whose image data fail their CRC", Kind::kFile, png_crc,
       Says::kLibraryError},
      {"huge.png", "a PNG declaring 65535 x 65535", Kind::kFile, png_sized(65535, 65535, 2)},
      {"limit.png", "a PNG declaring 16384 x 16384 RGBA (2^28 pixels) in a few kilobytes",
       Kind::kFile, png_sized(16384, 16384, 6)},
      {"cut.gif", "a GIF cut in its image data", Kind::kFile, Cut(gif, gif.size() / 2),
       Says::kLibraryError},
      {"no-image.gif", "a GIF with a screen and no image", Kind::kFile, EncodeGif(no_image)},
      {"huge.gif", "a GIF declaring a 65535 x 65535 screen", Kind::kFile, huge_gif},
      {"cut.webp", "a WebP cut short", Kind::kFile, Cut(webp, webp.size() / 2),
       Says::kLibraryError},
      {"size.webp", "a WebP whose RIFF chunk size is damaged", Kind::kFile, webp_size,
       Says::kLibraryError},
      {"huge.webp", "an animated WebP declaring a canvas of 32768 x 16384", Kind::kFile, huge_webp},
      {"cut.tif", "a TIFF cut in its strips", Kind::kFile, Cut(tiff, tiff.size() / 2),
       Says::kLibraryError},
      {"damaged.tif", "a TIFF whose first LZW strip is damaged", Kind::kFile, tiff_damaged,
       Says::kLibraryError},
      {"huge.tif", "a TIFF declaring 65535 x 65535", Kind::kFile, TiffSized(tiff, 65535, 65535)},
      {"limit.tif", "a TIFF declaring 16384 x 16384 (2^28 pixels) in a few kilobytes", Kind::kFile,
       TiffSized(tiff, 16384, 16384), Says::kLibraryError},
      {"zero.tif", "a TIFF of no pixels across", Kind::kFile, TiffSized(tiff, 0, 32),
       Says::kLibraryError},
      {"cut.heic", "a HEIC cut in its picture", Kind::kFile, Cut(heic, heic.size() * 2 / 3),
       Says::kLibraryError},
      {"no-meta.heic", "a HEIC whose meta box is damaged", Kind::kFile, heic_no_meta,
       Says::kLibraryError},
      {"cut.avif", "an AVIF cut in its picture", Kind::kFile, Cut(avif, avif.size() * 2 / 3),
       Says::kLibraryError},
      {"huge.avif", "an AVIF storing 16385 x 16384", Kind::kFile, HeifStored(avif, 16385, 16384),
       Says::kLibraryError},
      {"zero.heic", "a HEIC storing 0 x 32", Kind::kFile, HeifStored(heic, 0, 32)},
      {"tile.heic", "a HEIC of 24 x 16 whose tile stores 26482 x 26980", Kind::kFile,
       FromHex(kHugeTileHeic), Says::kLibraryError},
      {"cut.bmp", "a BMP cut in its pixels", Kind::kFile, Cut(bmp, bmp.size() / 2)},
      {"cut-rle.bmp", "a run-length BMP stream cut short", Kind::kFile,
       Cut(rle_bmp, rle_bmp.size() / 2)},
      {"offset.bmp", "a BMP whose pixels would start beyond its end", Kind::kFile, bmp_offset},
      {"huge.bmp", "a BMP declaring 65535 x 65535", Kind::kFile, BmpSized(bmp, 65535, 65535)},
      {"limit.bmp", "a BMP declaring 16384 x 16384 (2^28 pixels) in a few kilobytes", Kind::kFile,
       BmpSized(bmp, 16384, 16384)},
      {"limit-rle.bmp", "a run-length BMP declaring 16384 x 16384, its stream cut short",
       Kind::kFile, EncodeBmp(limit_rle)},
      {"zero.bmp", "a BMP of no rows", Kind::kFile, BmpSized(bmp, 48, 0)},
      {"password.pdf", "a PDF that needs a password", Kind::kFile,
       pdf_with([](PdfLayout& l) { l.password = true; }), Says::kLibraryError},
      {"millions.pdf", "a PDF claiming 5,000,000 pages and objects", Kind::kFile,
       pdf_with([](PdfLayout& l) { l.declared_pages = l.declared_size = 5000000; }),
       Says::kLibraryError},
      {"pages.pdf", "a PDF claiming 150,000 pages in a file of as many objects", Kind::kFile,
       pdf_with([](PdfLayout& l) {
         l.declared_pages = 150000;
         l.declared_size = 150010;
         l.padding = 160000;
       }),
       Says::kLibraryError},
      {"huge-page.pdf", "a PDF page of 1,000,000 x 1,000,000 points", Kind::kFile,
       pdf_with([](PdfLayout& l) { l.pages[0].width = l.pages[0].height = 1e6; }),
       Says::kLibraryError},
      {"flat-page.pdf", "a PDF page of no height", Kind::kFile,
       pdf_with([](PdfLayout& l) { l.pages[0].height = 0; }), Says::kLibraryError},
      {"objects.pdf", "a damaged PDF holding an object numbered 20,000,000", Kind::kFile,
       pdf_rebuilt, Says::kLibraryError},
      {"no-pages.pdf", "a PDF of no pages", Kind::kFile,
       pdf_with([](PdfLayout& l) { l.pages.clear(); }), Says::kLibraryError},
      {"noise.pdf", "a PDF header and random bytes", Kind::kFile, pdf_noise, Says::kLibraryError},
      {"header.bmp", "a BMP whose header is of no known size", Kind::kFile,
       [&] {
         Bytes unknown = bmp;
         unknown[14] = 20;
         return unknown;
       }(),
       Says::kNotAPicture},
  };
}

std::string CreateBadFile(const TempDir& dir, const BadFile& file) {
  const std::string path = dir.File(file.name);
  switch (file.kind) {
    case BadFile::Kind::kFile:
      if (!WriteFileBytes(path, file.bytes)) std::abort();
      break;
    case BadFile::Kind::kDirectory:
      if (mkdir(path.c_str(), 0755) != 0) std::abort();
      break;
    case BadFile::Kind::kPipe:
      if (mkfifo(path.c_str(), 0644) != 0) std::abort();
      break;
    case BadFile::Kind::kMissing:
      break;
  }
  return path;
}
