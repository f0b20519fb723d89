// The HEIF loader: libheif parses the file from our memory without copying it, decodes the
// primary image whole (the codecs decode only whole pictures, and a photo is often a grid of
// separately coded tiles), and we pack its rows into pixel words as they are asked for: red,
// green, blue bytes by the same shuffle as JPEG rows, or with alpha laid over white.
//
// libheif reports errors by return value, each with a message, and never prints or ends the
// process.
//
// libheif is loaded the first time a HEIF file is opened, not linked: with its codecs (x265,
// aom, dav1d, de265) it takes some 8 ms to load and set up, which a program linked to it would
// pay at every start, HEIF file or not. For the render tool, started once a picture, that was a
// sixth of rendering a photograph.
#include "image/heif.h"

#include <dlfcn.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "image/heif_extent.h"
#include "image/pixel_words.h"

namespace {

// The library's name as Debian installs it (package libheif1).
constexpr const char* kHeifLibrary = "libheif.so.1";

// The side of the largest square picture kMaxImagePixels allows: 16384.
constexpr int kMaxHeifSide = 16384;
static_assert(uint64_t(kMaxHeifSide) * kMaxHeifSide == kMaxImagePixels);

// The functions of libheif the loader calls.
struct Heif {
  decltype(&heif_context_alloc) context_alloc;
  decltype(&heif_context_free) context_free;
  decltype(&heif_context_set_max_decoding_threads) context_set_max_decoding_threads;
  decltype(&heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit;
  decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
  decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle;
  decltype(&heif_image_handle_get_ispe_width) image_handle_get_ispe_width;
  decltype(&heif_image_handle_get_ispe_height) image_handle_get_ispe_height;
  decltype(&heif_image_handle_get_width) image_handle_get_width;
  decltype(&heif_image_handle_get_height) image_handle_get_height;
  decltype(&heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel;
  decltype(&heif_image_handle_release) image_handle_release;
  decltype(&heif_decoding_options_alloc) decoding_options_alloc;
  decltype(&heif_decoding_options_free) decoding_options_free;
  decltype(&heif_decode_image) decode_image;
  decltype(&heif_image_get_width) image_get_width;
  decltype(&heif_image_get_height) image_get_height;
  decltype(&heif_image_get_plane_readonly) image_get_plane_readonly;
  decltype(&heif_image_get_bits_per_pixel_range) image_get_bits_per_pixel_range;
  decltype(&heif_image_is_premultiplied_alpha) image_is_premultiplied_alpha;
  decltype(&heif_image_release) image_release;
};

template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// libheif, loaded once; null, said once, when it cannot be loaded.
const Heif* LoadHeif() {
  static const Heif* const heif = []() -> const Heif* {
    void* library = dlopen(kHeifLibrary, RTLD_NOW | RTLD_LOCAL);
    static Heif h;
    if (library == nullptr ||
        !(Find(library, "heif_context_alloc", &h.context_alloc) &&
          Find(library, "heif_context_free", &h.context_free) &&
          Find(library, "heif_context_set_max_decoding_threads",
               &h.context_set_max_decoding_threads) &&
          Find(library, "heif_context_set_maximum_image_size_limit",
               &h.context_set_maximum_image_size_limit) &&
          Find(library, "heif_context_read_from_memory_without_copy",
               &h.context_read_from_memory_without_copy) &&
          Find(library, "heif_context_get_primary_image_handle",
               &h.context_get_primary_image_handle) &&
          Find(library, "heif_image_handle_get_ispe_width", &h.image_handle_get_ispe_width) &&
          Find(library, "heif_image_handle_get_ispe_height", &h.image_handle_get_ispe_height) &&
          Find(library, "heif_image_handle_get_width", &h.image_handle_get_width) &&
          Find(library, "heif_image_handle_get_height", &h.image_handle_get_height) &&
          Find(library, "heif_image_handle_has_alpha_channel", &h.image_handle_has_alpha_channel) &&
          Find(library, "heif_image_handle_release", &h.image_handle_release) &&
          Find(library, "heif_decoding_options_alloc", &h.decoding_options_alloc) &&
          Find(library, "heif_decoding_options_free", &h.decoding_options_free) &&
          Find(library, "heif_decode_image", &h.decode_image) &&
          Find(library, "heif_image_get_width", &h.image_get_width) &&
          Find(library, "heif_image_get_height", &h.image_get_height) &&
          Find(library, "heif_image_get_plane_readonly", &h.image_get_plane_readonly) &&
          Find(library, "heif_image_get_bits_per_pixel_range", &h.image_get_bits_per_pixel_range) &&
          Find(library, "heif_image_is_premultiplied_alpha", &h.image_is_premultiplied_alpha) &&
          Find(library, "heif_image_release", &h.image_release))) {
      std::fprintf(stderr, "libheif error: %s cannot be loaded (Debian package libheif1)\n",
                   kHeifLibrary);
      return nullptr;
    }
    return &h;
  }();
  return heif;
}

struct ContextDeleter {
  void operator()(heif_context* context) const { LoadHeif()->context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { LoadHeif()->image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { LoadHeif()->image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const {
    LoadHeif()->decoding_options_free(options);
  }
};

// libheif's message on one line: some of its messages end with a line break of their own.
bool Report(const heif_error& error) {
  const char* message =
      error.message != nullptr && error.message[0] != '\0' ? error.message : "failed";
  size_t length = std::strlen(message);
  while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == ' ')) --length;
  std::fprintf(stderr, "libheif error: %.*s\n", int(length), message);
  return false;
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The longest side decoded for a picture whose longest declared side is `side`: that side,
// rounded up to whole 64-pixel blocks (coded pictures are whole blocks of their codec, and
// libheif's own writer codes a picture of 24 x 16 as a 64 x 64 tile, cropped), and at least
// 512, the tiles phones store their photos in (a grid's last tiles reach past its edge).
// libheif's own limit is one more, as a canvas side must be below it.
int DecodedSideLimit(int side) {
  constexpr int kBlock = 64, kTile = 512;
  return std::min(std::max((side + kBlock - 1) / kBlock * kBlock, kTile), kMaxHeifSide);
}

bool Fits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) <= kMaxImagePixels;
}

class HeifRows : public RowSource {
 public:
  // Reads the file and decodes its primary image; false when it fails or is refused.
  bool Open(const uint8_t* data, size_t size);
  bool ReadRow(uint32_t* out) override;

 private:
  std::unique_ptr<heif_image, ImageDeleter> image_;
  const uint8_t* plane_ = nullptr;  // interleaved red, green, blue (and alpha) bytes
  int stride_ = 0;
  bool alpha_ = false, premultiplied_ = false;
  int32_t next_row_ = 0;
};

bool HeifRows::Open(const uint8_t* data, size_t size) {
  const Heif* heif = LoadHeif();
  if (heif == nullptr) return false;
  std::unique_ptr<heif_context, ContextDeleter> context(heif->context_alloc());
  if (!context) return false;
  // The tiles of a grid are decoded one after another on this thread, not on libheif's own
  // threads: those paste each tile into the picture as it is done, and where a damaged file's
  // tiles overlap, the picture was whichever tile came last, a different one from one decoding
  // to the next (29 different pictures in 30 decodings of one file), and so the sound. (The
  // codecs' own threads, which libheif 1.15 does not let us set, give the same pictures every
  // time.)
  heif->context_set_max_decoding_threads(context.get(), 0);
  // The primary image's sizes are checked below, but a grid's tiles, or the images it is made
  // from, state sizes of their own, which libheif decodes at: a file of a thousand bytes can
  // show 24 x 16 pixels made of a tile of 26482 x 26980, gigabytes. No image in the file may
  // be wider or taller than a picture under the cap can be square.
  heif->context_set_maximum_image_size_limit(context.get(), kMaxHeifSide);
  heif_error error =
      heif->context_read_from_memory_without_copy(context.get(), data, size, nullptr);
  if (error.code != heif_error_Ok) return Report(error);
  heif_image_handle* primary = nullptr;
  error = heif->context_get_primary_image_handle(context.get(), &primary);
  if (error.code != heif_error_Ok) return Report(error);
  const std::unique_ptr<heif_image_handle, HandleDeleter> handle(primary);
  // The stored size, before any decoding; and the size shown, after turning and cropping.
  const int stored_width = heif->image_handle_get_ispe_width(primary);
  const int stored_height = heif->image_handle_get_ispe_height(primary);
  const int shown_width = heif->image_handle_get_width(primary);
  const int shown_height = heif->image_handle_get_height(primary);
  if (!Fits(stored_width, stored_height) || !Fits(shown_width, shown_height)) return false;
  // What libheif decodes is not what the file declares: a grid's canvas is the size its own
  // description states, and each coded picture the size its codec's headers state, whatever the
  // declared sizes say. A file of a few hundred bytes declaring 24 x 16 pixels can hold a grid
  // canvas of 6144 x 4096, or a tile whose HEVC headers state 12288 x 12288, which libde265
  // then decodes whole, for seconds, before the grid is cropped to 24 x 16. Both are read from
  // the file here, before anything is decoded (image/heif_extent.h): libheif 1.15 as Debian 12
  // released it checks a grid's canvas against its size limit, but a coded picture only since its
  // security update 1.15.1-1+deb12u2. The limit, set now that the file is read, ties what libheif
  // checks to the declared size too.
  const int declared_side = std::max({stored_width, stored_height, shown_width, shown_height});
  heif->context_set_maximum_image_size_limit(context.get(), DecodedSideLimit(declared_side) + 1);
  std::string why;
  switch (HeifDecodes(data, size, uint32_t(DecodedSideLimit(declared_side)), &why)) {
    case kWithin:
      break;
    case kBeyond:
      std::fprintf(stderr, "HEIF error: %s in a picture of %d x %d\n", why.c_str(), shown_width,
                   shown_height);
      return false;
    case kUnreadable:
      std::fprintf(stderr, "HEIF error: %s\n", why.c_str());
      return false;
  }

  alpha_ = heif->image_handle_has_alpha_channel(primary) != 0;
  const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
      heif->decoding_options_alloc());
  if (!options) return false;
  options->convert_hdr_to_8bit = 1;  // 10 and 12-bit pictures come as 8-bit colours too
  heif_image* decoded = nullptr;
  error = heif->decode_image(primary, &decoded, heif_colorspace_RGB,
                             alpha_ ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                             options.get());
  if (error.code != heif_error_Ok) return Report(error);
  image_.reset(decoded);
  const int width = heif->image_get_width(decoded, heif_channel_interleaved);
  const int height = heif->image_get_height(decoded, heif_channel_interleaved);
  plane_ = heif->image_get_plane_readonly(decoded, heif_channel_interleaved, &stride_);
  if (plane_ == nullptr || !Fits(width, height) ||
      heif->image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8 ||
      int64_t(stride_) < int64_t(width) * (alpha_ ? 4 : 3)) {
    return Report({heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                   "the decoded picture is not 8-bit RGB"});
  }
  premultiplied_ = alpha_ && heif->image_is_premultiplied_alpha(decoded) != 0;
  width_ = width;
  height_ = height;
  return true;
}

bool HeifRows::ReadRow(uint32_t* out) {
  if (next_row_ >= height_) return false;
  const uint8_t* in = plane_ + size_t(next_row_++) * size_t(stride_);
  if (!alpha_) {
    PackRgb(in, out, uint32_t(width_));
    return true;
  }
  for (int32_t x = 0; x < width_; ++x, in += 4) {
    const uint32_t a = in[3];
    if (premultiplied_) {
      out[x] = Word(std::min(in[0] + 255 - a, 255u), std::min(in[1] + 255 - a, 255u),
                    std::min(in[2] + 255 - a, 255u));
    } else {
      out[x] = OverWhite(a << 24 | Word(in[0], in[1], in[2]));
    }
  }
  return true;
}

}  // namespace

bool IsHeifStart(const uint8_t* data, size_t size) {
  if (data == nullptr || size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  static const char* const kBrands[] = {"heic", "heix", "hevc", "heim", "heis",
                                        "mif1", "msf1", "avif", "avis"};
  auto known = [&](const uint8_t* brand) {
    return std::any_of(std::begin(kBrands), std::end(kBrands),
                       [&](const char* b) { return std::memcmp(brand, b, 4) == 0; });
  };
  if (known(data + 8)) return true;
  // The compatible brands follow the minor version, to the box's end.
  const size_t end = std::min<size_t>(BigEndian32(data), size);
  for (size_t at = 16; at + 4 <= end; at += 4) {
    if (known(data + at)) return true;
  }
  return false;
}

std::unique_ptr<RowSource> OpenHeifRows(const uint8_t* data, size_t size) {
  std::unique_ptr<HeifRows> rows(new (std::nothrow) HeifRows);
  if (!rows || data == nullptr || !rows->Open(data, size)) return nullptr;
  return rows;
}
