// The WebP loader: libwebp's demuxer finds the canvas and the first frame, its decoder
// decodes that frame.
//
// libwebp decodes a frame only whole (its incremental decoder, too, decodes all it has been
// given), so the source decodes the first frame into a buffer of its own when it opens, and
// hands rows out of that, with white around the frame where it covers less than the canvas.
// A still picture is one frame covering its canvas. A frame with alpha is decoded as blue,
// green, red, alpha bytes, the little-endian order of our pixel word with alpha on top, and
// laid over white row by row; an opaque one as red, green, blue bytes, a quarter less memory
// to fill and read again, packed by the same shuffle as JPEG rows.
//
// The demuxer takes only a complete file: one cut short or with a chunk size that runs past
// the end is refused, as is a frame the decoder finds damaged. libwebp reports errors by
// return value and never prints or ends the process; we say what it reported.
#include "image/webp.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "image/pixel_words.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
    default:
      return "decoding failed";
  }
}

bool Report(const char* what) {
  std::fprintf(stderr, "libwebp error: %s\n", what);
  return false;
}

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// A frame iterator, released however the opening ends.
struct Frame {
  WebPIterator iter{};
  bool held = false;
  ~Frame() {
    if (held) WebPDemuxReleaseIterator(&iter);
  }
};

class WebpRows : public RowSource {
 public:
  // Finds and decodes the first frame; false when the file fails.
  bool Open(const uint8_t* data, size_t size);
  bool ReadRow(uint32_t* out) override;

 private:
  bool DecodeFrame(const WebPIterator& iter);

  Buffer<uint8_t> frame_;  // the first frame, four bytes a pixel with alpha, else three
  int32_t frame_x_ = 0, frame_y_ = 0, frame_width_ = 0, frame_height_ = 0;
  bool alpha_ = false;
  int32_t next_row_ = 0;
};

bool WebpRows::Open(const uint8_t* data, size_t size) {
  const WebPData bytes = {data, size};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&bytes));
  if (!demux) return Report("the file's chunks are damaged or cut short");
  const uint32_t canvas_width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const uint32_t canvas_height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (uint64_t(canvas_width) * canvas_height > kMaxImagePixels) return false;
  width_ = int32_t(canvas_width);
  height_ = int32_t(canvas_height);

  Frame first;
  first.held = WebPDemuxGetFrame(demux.get(), 1, &first.iter) != 0;
  if (!first.held) return Report("the file holds no frame");
  return DecodeFrame(first.iter);
}

bool WebpRows::DecodeFrame(const WebPIterator& iter) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return Report(StatusText(VP8_STATUS_INVALID_PARAM));
  const VP8StatusCode features =
      WebPGetFeatures(iter.fragment.bytes, iter.fragment.size, &config.input);
  if (features != VP8_STATUS_OK) return Report(StatusText(features));
  // The demuxer has checked that the frame lies on the canvas; its bitstream must agree.
  if (config.input.width != iter.width || config.input.height != iter.height || iter.x_offset < 0 ||
      iter.y_offset < 0 || iter.x_offset + iter.width > width_ ||
      iter.y_offset + iter.height > height_) {
    return Report(StatusText(VP8_STATUS_BITSTREAM_ERROR));
  }
  frame_x_ = iter.x_offset;
  frame_y_ = iter.y_offset;
  frame_width_ = iter.width;
  frame_height_ = iter.height;
  alpha_ = config.input.has_alpha != 0;

  const int bytes_per_pixel = alpha_ ? 4 : 3;
  const size_t size = size_t(frame_width_) * size_t(frame_height_) * size_t(bytes_per_pixel);
  frame_ = buffer_new<uint8_t>(size);
  if (!frame_) return false;
  config.output.colorspace = alpha_ ? MODE_BGRA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = frame_.get();
  config.output.u.RGBA.stride = bytes_per_pixel * frame_width_;
  config.output.u.RGBA.size = size;
  const VP8StatusCode status = WebPDecode(iter.fragment.bytes, iter.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);  // our memory stays; anything libwebp kept goes
  if (status != VP8_STATUS_OK) return Report(StatusText(status));
  return true;
}

bool WebpRows::ReadRow(uint32_t* out) {
  if (next_row_ >= height_) return false;
  const int32_t row = next_row_++ - frame_y_;
  if (row < 0 || row >= frame_height_) {
    std::fill(out, out + width_, kWhite);
    return true;
  }
  uint32_t* at = out + frame_x_;
  std::fill(out, at, kWhite);
  const size_t width = size_t(frame_width_);
  if (alpha_) {
    const uint8_t* in = frame_.get() + size_t(row) * width * 4;
    RowOverWhite(reinterpret_cast<const uint32_t*>(in), at, width);
  } else {
    PackRgb(frame_.get() + size_t(row) * width * 3, at, uint32_t(width));
  }
  std::fill(at + frame_width_, out + width_, kWhite);
  return true;
}

}  // namespace

std::unique_ptr<RowSource> OpenWebpRows(const uint8_t* data, size_t size) {
  std::unique_ptr<WebpRows> rows(new (std::nothrow) WebpRows);
  if (!rows || !rows->Open(data, size)) return nullptr;
  return rows;
}
