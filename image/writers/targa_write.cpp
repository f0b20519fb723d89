#include "image/writers/targa_write.h"

#include <cstdio>

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutPixel(std::vector<uint8_t>& out, uint32_t word, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(word >> (8 * i)));
}

// Pixels in the order the file stores them.
std::vector<uint32_t> StoredOrder(const Image& image, const TargaLayout& layout) {
  std::vector<uint32_t> words;
  words.reserve(image.pixel_count());
  for (int32_t r = 0; r < image.height; ++r) {
    const int32_t y = layout.top_first ? r : image.height - 1 - r;
    for (int32_t c = 0; c < image.width; ++c) {
      const int32_t x = layout.right_to_left ? image.width - 1 - c : c;
      words.push_back(image.at(x, y));
    }
  }
  return words;
}

// Runs of two or more equal pixels become run packets, everything else raw packets; packets
// run across row ends, as the format allows.
void PutRunLength(std::vector<uint8_t>& out, const std::vector<uint32_t>& words, int bytes) {
  size_t i = 0;
  while (i < words.size()) {
    size_t run = 1;
    while (i + run < words.size() && run < 128 && words[i + run] == words[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(0x80 | (run - 1)));
      PutPixel(out, words[i], bytes);
      i += run;
      continue;
    }
    size_t raw = 1;
    while (i + raw < words.size() && raw < 128 &&
           !(i + raw + 1 < words.size() && words[i + raw] == words[i + raw + 1])) {
      ++raw;
    }
    out.push_back(uint8_t(raw - 1));
    for (size_t k = 0; k < raw; ++k) PutPixel(out, words[i + k], bytes);
    i += raw;
  }
}

}  // namespace

std::vector<uint8_t> EncodeTarga(const Image& image, const TargaLayout& layout) {
  const int bytes = layout.depth / 8;
  std::vector<uint8_t> out;
  out.reserve(18 + layout.image_id.size() + image.pixel_count() * size_t(bytes));
  out.push_back(uint8_t(layout.image_id.size()));
  out.push_back(layout.colour_map_entries > 0 ? 1 : 0);
  out.push_back(layout.run_length ? 10 : 2);
  PutU16(out, 0);  // first colour-map entry
  PutU16(out, uint32_t(layout.colour_map_entries));
  out.push_back(uint8_t(layout.colour_map_entries > 0 ? layout.colour_map_entry_bits : 0));
  PutU16(out, 0);  // x origin
  PutU16(out, 0);  // y origin
  PutU16(out, uint32_t(image.width));
  PutU16(out, uint32_t(image.height));
  out.push_back(uint8_t(layout.depth));
  out.push_back(uint8_t((layout.top_first ? 0x20 : 0) | (layout.right_to_left ? 0x10 : 0) |
                        (layout.depth == 32 ? 8 : 0)));
  out.insert(out.end(), layout.image_id.begin(), layout.image_id.end());
  // The colour map's bytes are never used for a true-colour picture; fill them with a
  // pattern that would show up as garbage if the decoder failed to skip them.
  const size_t map_bytes =
      size_t(layout.colour_map_entries) * size_t((layout.colour_map_entry_bits + 7) / 8);
  for (size_t i = 0; i < map_bytes; ++i) out.push_back(uint8_t(0xA5 ^ i));

  const std::vector<uint32_t> words = StoredOrder(image, layout);
  if (layout.run_length) {
    PutRunLength(out, words, bytes);
  } else {
    for (uint32_t w : words) PutPixel(out, w, bytes);
  }
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector's data() may be null, which fwrite must not be given even for 0 bytes.
  const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && wrote;
}
