// Writes the fuzzers' seed corpora: small valid inputs of every layout the decoders know,
// made by the project's own writers. Usage: make_seeds FOLDER (creates FOLDER/targa, ...).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "image/jpeg_write.h"
#include "image/targa_write.h"

namespace {

ImagePtr Pattern(int width, int height) {
  ImagePtr image = image_create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Flat stretches for the run-length packets, changing colours for the raw ones.
      const uint32_t v = x < width / 2 ? 0x204060u : uint32_t(x * 40 + y * 7) * 0x010305u;
      image->pixels[size_t(y) * size_t(width) + size_t(x)] = v & 0xFFFFFF;
    }
  }
  return image;
}

bool WriteTargaSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  int count = 0;
  for (int depth : {24, 32}) {
    for (int flags = 0; flags < 8; ++flags) {
      TargaLayout layout;
      layout.depth = depth;
      layout.run_length = flags & 1;
      layout.top_first = flags & 2;
      layout.right_to_left = flags & 4;
      if (flags == 5) layout.image_id = "seed";
      if (flags == 6) layout.colour_map_entries = 2;
      const std::string name = folder + "/seed" + std::to_string(count++) + ".tga";
      if (!WriteFileBytes(name, EncodeTarga(*Pattern(7, 5), layout))) return false;
    }
  }
  return true;
}

// Small JPEGs of every kind the decoder takes (and one it refuses), kept small so that the
// fuzzer's mutations reach every marker.
bool WriteJpegSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  using Colours = JpegLayout::Colours;
  struct Seed {
    Colours colours;
    bool progressive;
    unsigned restart_interval;
    bool adobe_marker;
  } seeds[] = {
      {Colours::kYCbCr, false, 0, true},     {Colours::kYCbCr, true, 0, true},
      {Colours::kYCbCr, false, 1, true},     {Colours::kRgb, false, 0, true},
      {Colours::kGreyscale, false, 0, true}, {Colours::kGreyscale, true, 2, true},
      {Colours::kCmyk, false, 0, true},      {Colours::kCmyk, false, 0, false},
      {Colours::kYcck, false, 0, true},      {Colours::kTwoComponents, false, 0, true},
  };
  int count = 0;
  const ImagePtr picture = Pattern(19, 11);
  for (const Seed& seed : seeds) {
    JpegLayout layout;
    layout.colours = seed.colours;
    layout.progressive = seed.progressive;
    layout.restart_interval = seed.restart_interval;
    layout.adobe_marker = seed.adobe_marker;
    layout.quality = 50;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".jpg";
    if (!WriteFileBytes(name, EncodeJpeg(*picture, layout))) return false;
  }
  return true;
}

// Settings files as users and the program write them, and the near misses the reader must
// take apart: text after a number, a sign, a value out of its group, a short file, and
// five-line files with and without a listening size the reader knows.
bool WriteSettingsSeeds(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  const char* const seeds[] = {
      "44100\n0\n1\n1\n",         "22050\n2\n0\n4\n",
      "11025\n3\n0\n2\n",         "8000\n9\n5\n3\n",
      "22050 Hz\n  +1\n0\nabc\n", "11025\n3\n",
      "-1\n-2\n-3\n-4",           "\n\n\n\n",
      "44100\n0\n1\n1\n0\n",      "22050\n1\n0\n2\n3\n",
      "11025\n2\n1\n4\n9\n1\n",
  };
  int count = 0;
  for (const char* seed : seeds) {
    const std::string text = seed;
    const std::string name = folder + "/seed" + std::to_string(count++) + ".ini";
    if (!WriteFileBytes(name, std::vector<uint8_t>(text.begin(), text.end()))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  mkdir(root.c_str(), 0755);
  if (!WriteTargaSeeds(root + "/targa") || !WriteJpegSeeds(root + "/jpeg") ||
      !WriteSettingsSeeds(root + "/settings")) {
    std::perror(root.c_str());
    return 1;
  }
  return 0;
}
