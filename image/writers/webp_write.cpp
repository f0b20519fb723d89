/*
 * Turns pictures into WebP bytes in memory, either one still picture or an animation. Each
 * animation frame is first encoded as a still picture of its own, and libwebp's muxer then joins
 * them with their offsets, timing and canvas. Each libwebp step that can refuse goes through one
 * check that ends the program, so callers get a complete file or none.
 */
#include "image/writers/webp_write.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The writer makes fixtures from values the caller chose; a refusal is the caller's mistake.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "EncodeWebp: %s failed\n", what);
  std::abort();
}

}  // namespace

std::vector<uint8_t> EncodeWebp(const Image& image, const WebpLayout& layout) {
  WebPConfig config;
  Check(WebPConfigInit(&config) != 0, "WebPConfigInit");
  config.lossless = layout.lossless ? 1 : 0;
  // For lossless pictures libwebp reads the quality as compression effort, so it keeps the
  // library's default there.
  if (!layout.lossless) config.quality = float(layout.quality);

  WebPPicture picture;
  Check(WebPPictureInit(&picture) != 0, "WebPPictureInit");
  picture.width = image.width;
  picture.height = image.height;
  // Must be set before the import, which otherwise converts the pixels to YUV and loses exact
  // colours.
  picture.use_argb = 1;
  // A pixel word's bytes in memory are blue, green, red and the top byte.
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels.get());
  const int stride = 4 * image.width;
  Check((layout.alpha ? WebPPictureImportBGRA(&picture, bytes, stride)
                      : WebPPictureImportBGRX(&picture, bytes, stride)) != 0,
        "importing the picture");

  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  Check(WebPEncode(&config, &picture) != 0, "WebPEncode");
  // Copied out first, because the clear below frees the encoder's buffer.
  std::vector<uint8_t> out(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  return out;
}

std::vector<uint8_t> EncodeWebpAnimation(int width, int height,
                                         const std::vector<WebpFrame>& frames) {
  WebPMux* mux = WebPMuxNew();
  Check(mux != nullptr, "WebPMuxNew");
  for (const WebpFrame& frame : frames) {
    const std::vector<uint8_t> bitstream = EncodeWebp(*frame.image, frame.layout);
    WebPMuxFrameInfo info{};
    info.bitstream = {bitstream.data(), bitstream.size()};
    info.x_offset = frame.x;
    info.y_offset = frame.y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_BLEND;
    // The 1 makes the muxer copy the data; `bitstream` is gone at the end of each pass, long
    // before the file is assembled.
    Check(WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK, "adding a frame");
  }
  // In the file's byte order: alpha, red, green, blue from the low byte up.
  const WebPMuxAnimParams params = {0x0000FFFFu, 0};
  // The second parameter is the loop count, where 0 means repeat for ever.
  Check(WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK, "animation parameters");
  Check(WebPMuxSetCanvasSize(mux, width, height) == WEBP_MUX_OK, "canvas size");
  WebPData assembled;
  WebPDataInit(&assembled);
  Check(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "WebPMuxAssemble");
  std::vector<uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}
