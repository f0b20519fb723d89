/*
 * Builds a GIF in memory by driving giflib's encoder, which hands its output to WriteBytes; that
 * appends it to the vector EncodeGif returns. The calls follow the order of the file: version,
 * screen with the global colour table, each frame through PutFrame, then the close that finishes
 * the stream. A call that giflib refuses ends the program, so no partial file is returned.
 */
#include "image/writers/gif_write.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// UserData is the vector given to EGifOpen. giflib takes a count other than the one it asked for
// as a failed write, so the full count is returned.
int WriteBytes(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

// The writer makes fixtures from values the caller chose; a refusal is the caller's mistake.
void Check(int result, const GifFileType* gif, const char* what) {
  if (result == GIF_OK) return;
  std::fprintf(stderr, "EncodeGif: %s: %s\n", what, GifErrorString(gif->Error));
  std::abort();
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap MakeMap(const std::vector<uint32_t>& colours) {
  // A null map means no table is written; a frame without one falls back on the global table.
  if (colours.empty()) return nullptr;
  std::vector<GifColorType> entries;
  for (uint32_t word : colours) {
    entries.push_back({GifByteType(word >> 16), GifByteType(word >> 8), GifByteType(word)});
  }
  // giflib makes a map only for a power of two: a table of 3 colours gives null and ends the
  // program below.
  ColourMap map(GifMakeMapObject(int(entries.size()), entries.data()));
  if (!map) {
    std::fprintf(stderr, "EncodeGif: a colour table of %zu entries\n", colours.size());
    std::abort();
  }
  return map;
}

void PutFrame(GifFileType* gif, const GifFrame& frame) {
  // Index 0 can be transparent too, so only a negative value means none. The extension has to come
  // before the image, as it applies to the next graphic in the file.
  if (frame.transparent >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), gif,
          "graphic control");
  }
  if (frame.text_between) {
    // The plain text header (grid position and size, cell size, colours) and one block of text.
    const GifByteType header[12] = {0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
    Check(EGifPutExtensionLeader(gif, PLAINTEXT_EXT_FUNC_CODE), gif, "plain text");
    Check(EGifPutExtensionBlock(gif, 12, header), gif, "plain text");
    Check(EGifPutExtensionBlock(gif, 2, "hi"), gif, "plain text");
    Check(EGifPutExtensionTrailer(gif), gif, "plain text");
  }
  const ColourMap map = MakeMap(frame.colours);
  Check(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                         map.get()),
        gif, "image descriptor");
  // giflib writes rows in the order it is given them: interlaced, the passes' order.
  std::vector<int> order;
  // A frame of 10 rows is sent as 0 8, then 4, then 2 6, then 1 3 5 7 9.
  if (frame.interlaced) {
    const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = first[pass]; y < frame.height; y += step[pass]) order.push_back(y);
    }
  } else {
    for (int y = 0; y < frame.height; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> row(size_t(frame.width));
  for (int y : order) {
    const uint8_t* indices = frame.indices.data() + size_t(y) * size_t(frame.width);
    row.assign(indices, indices + frame.width);  // giflib masks the row it is given
    Check(EGifPutLine(gif, row.data(), frame.width), gif, "row");
  }
}

}  // namespace

std::vector<uint8_t> EncodeGif(const GifPicture& picture) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteBytes, &error);
  if (gif == nullptr) std::abort();
  EGifSetGifVersion(gif, true);  // graphic control extensions are GIF89a's
  const ColourMap global = MakeMap(picture.colours);
  Check(EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global.get()), gif, "screen");
  for (const GifFrame& frame : picture.frames) PutFrame(gif, frame);
  // Closing writes the trailer byte and frees gif, so the vector is complete only now and a
  // failure is reported through error rather than gif.
  if (EGifCloseFile(gif, &error) != GIF_OK) std::abort();
  return out;
}
