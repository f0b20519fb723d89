// The GIF loader against giflib alone, on a 4000 x 3000 GIF (the picture in 256 colours:
// three bits of red, three of green, two of blue).
//
//   BM_GiflibFromMemory  giflib reading the bytes from memory, each row of indices into one
//                        buffer that is thrown away: the floor for any loader
//   BM_DecodeGif         our decoder on the same bytes: adds the Image and the colour lookup
//   BM_LoadGif           image_load on the same bytes in a file: adds reading and recognising it
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "image/gif.h"
#include "image/image_load.h"
#include "image/writers/gif_write.h"

namespace {

const std::vector<uint8_t>& GifBytes() {
  static const std::vector<uint8_t> bytes = [] {
    const Image& picture = BenchPicture();
    GifPicture gif;
    gif.width = picture.width, gif.height = picture.height;
    for (uint32_t i = 0; i < 256; ++i) {
      gif.colours.push_back((i >> 5) * 255 / 7 << 16 | (i >> 2 & 7) * 255 / 7 << 8 | (i & 3) * 85);
    }
    GifFrame frame;
    frame.width = picture.width, frame.height = picture.height;
    frame.indices.resize(picture.pixel_count());
    for (size_t i = 0; i < picture.pixel_count(); ++i) {
      const uint32_t word = picture.pixels[i];
      frame.indices[i] = uint8_t((word >> 21 & 7) << 5 | (word >> 13 & 7) << 2 | (word >> 6 & 3));
    }
    gif.frames.push_back(std::move(frame));
    return EncodeGif(gif);
  }();
  return bytes;
}

struct Reader {
  const uint8_t* data;
  size_t size, position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  Reader& reader = *static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(size_t(count), reader.size - reader.position);
  std::memcpy(out, reader.data + reader.position, n);
  reader.position += n;
  return int(n);
}

void BM_GiflibFromMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GifBytes();
  for (auto _ : state) {
    Reader reader{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != IMAGE_DESC_RECORD_TYPE) {
    }
    DGifGetImageDesc(gif);
    std::vector<GifPixelType> row(size_t(gif->Image.Width));
    for (int y = 0; y < gif->Image.Height; ++y) {
      DGifGetLine(gif, row.data(), gif->Image.Width);
      benchmark::DoNotOptimize(row.data());
    }
    DGifCloseFile(gif, &error);
  }
  state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_GiflibFromMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeGif(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = GifBytes();
  for (auto _ : state) {
    ImagePtr image = DecodePicture(bytes.data(), bytes.size(), OpenGifRows);
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_DecodeGif)->Unit(benchmark::kMillisecond);

void BM_LoadGif(benchmark::State& state) {
  const std::string& path = BenchFile(".gif", GifBytes());
  for (auto _ : state) {
    ImagePtr image = image_load(path.c_str());
    benchmark::DoNotOptimize(image->pixels.get());
  }
}
BENCHMARK(BM_LoadGif)->Unit(benchmark::kMillisecond);

}  // namespace
