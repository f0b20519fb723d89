// The writer runs on pictures made by our own code, so an encoder error is a mistake in that
// code: it ends the program with libheif's message.
#include "image/writers/heif_write.h"

#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Check(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return;
  std::fprintf(stderr, "EncodeHeif: %s: %s\n", what, error.message);
  std::abort();
}

heif_error Append(heif_context*, const void* data, size_t size, void* out) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(out);
  const auto* p = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), p, p + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

std::vector<uint8_t> EncodeHeif(const Image& image, const HeifLayout& layout) {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  const bool av1 = layout.codec == HeifLayout::Codec::kAv1;
  Check(heif_context_get_encoder_for_format(
            context, av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder),
        "no encoder");
  Check(heif_encoder_set_lossy_quality(encoder, layout.quality), "quality");
  // The fastest settings: fixtures and benchmark pictures need no best compression.
  if (av1) {
    Check(heif_encoder_set_parameter(encoder, "speed", "9"), "speed");
  } else {
    Check(heif_encoder_set_parameter(encoder, "preset", "ultrafast"), "preset");
  }

  heif_image* picture = nullptr;
  const bool deep = layout.bits > 8;
  const heif_chroma chroma =
      deep
          ? (layout.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
          : (layout.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  Check(heif_image_create(image.width, image.height, heif_colorspace_RGB, chroma, &picture),
        "image");
  Check(heif_image_add_plane(picture, heif_channel_interleaved, image.width, image.height,
                             layout.bits),
        "plane");
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
  const int channels = layout.alpha ? 4 : 3;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = plane + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t word = image.at(x, y);
      const uint32_t values[4] = {(word >> 16) & 255, (word >> 8) & 255, word & 255, word >> 24};
      for (int c = 0; c < channels; ++c, row += deep ? 2 : 1) {
        const uint32_t v = deep ? (values[c] * 1023 + 127) / 255 : values[c];
        row[0] = uint8_t(v);
        if (deep) row[1] = uint8_t(v >> 8);
      }
    }
  }
  if (layout.premultiplied) heif_image_set_premultiplied_alpha(picture, 1);

  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = heif_orientation(layout.orientation);
  Check(heif_context_encode_image(context, picture, encoder, options, nullptr), "encode");
  heif_encoding_options_free(options);
  heif_image_release(picture);
  heif_encoder_release(encoder);

  std::vector<uint8_t> bytes;
  heif_writer writer = {1, Append};
  Check(heif_context_write(context, &writer, &bytes), "write");
  heif_context_free(context);
  return bytes;
}
