// Writing Targa files: the example picture, the tests' and fuzzers' fixtures and the
// benchmarks' pictures all come from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

struct TargaLayout {
  int depth = 24;              // 24 or 32; at 32 the pixel word's top byte is stored too
  bool run_length = false;     // image type 10 instead of 2
  bool top_first = false;      // descriptor bit 5
  bool right_to_left = false;  // descriptor bit 4
  std::string image_id;        // up to 255 bytes
  int colour_map_entries = 0;  // a colour map (type 1) the true-colour decoder must skip
  int colour_map_entry_bits = 24;
};

std::vector<uint8_t> EncodeTarga(const Image& image, const TargaLayout& layout = {});

// Writes the bytes to `path`; false when the file cannot be written in full.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
