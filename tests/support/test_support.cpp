/*
 * Gives the tests scratch folders, pictures and checks on decoders. TempDir and ReadOnlyFolder
 * work by lifetime: the constructor makes the change and the destructor undoes it. NoiseImage and
 * SeenAs both fill their pictures through MakeImage, and ExpectRefused runs DecodeExactCopy while
 * a Stderr captures what is printed.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonigraf-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there and does not throw out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Raises or lowers CAP_DAC_OVERRIDE, root's power to pass over file permissions, in the calling
// thread's effective set. False when the thread did not have it to begin with.
bool SetOverride(bool on) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface splits the capabilities into two 32-bit halves; this one is in the
  // first.
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const uint32_t bit = 1u << CAP_DAC_OVERRIDE;
  if (!(data[0].permitted & bit)) return false;
  // Only the effective set changes. The permitted set keeps the bit, which is what allows raising
  // it again later.
  data[0].effective = on ? data[0].effective | bit : data[0].effective & ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : folder_(folder) {
  chmod(folder_.c_str(), 0555);
  lowered_ = SetOverride(false);
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (lowered_) SetOverride(true);
  // Sets 0755 whatever the folder's mode was before.
  chmod(folder_.c_str(), 0755);
}

ImagePtr MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  ImagePtr image = image_create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->pixels[size_t(y) * size_t(width) + x] = pixel(x, y);
  }
  return image;
}

// The generator's sequence is fixed by the C++ standard and MakeImage asks row by row, so a seed
// gives the same picture everywhere. The mask leaves the top byte 0.
ImagePtr NoiseImage(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  return MakeImage(width, height, [&](int, int) { return uint32_t(random()) & 0xFFFFFF; });
}

// Each part must be at most 255, or it spills into its neighbour: 255, 128, 0 gives 0xFF8000.
uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red << 16 | green << 8 | blue;
}

ImagePtr SeenAs(const Image& stored, int orientation) {
  const int w = stored.width, h = stored.height;
  // Orientations 5 to 8 swap width and height. Under 6, a stored 3 x 2 picture is seen as 2 x 3,
  // and its top-left pixel comes from stored (0, 1), the bottom-left.
  const bool across = orientation >= 5 && orientation <= 8;
  return MakeImage(across ? h : w, across ? w : h, [&](int x, int y) {
    switch (orientation) {
      case 2:
        return stored.at(w - 1 - x, y);
      case 3:
        return stored.at(w - 1 - x, h - 1 - y);
      case 4:
        return stored.at(x, h - 1 - y);
      case 5:
        return stored.at(y, x);
      case 6:
        return stored.at(y, h - 1 - x);
      case 7:
        return stored.at(w - 1 - y, h - 1 - x);
      case 8:
        return stored.at(w - 1 - y, x);
      default:
        return stored.at(x, y);
    }
  });
}

std::ostream& operator<<(std::ostream& out, const PictureSize& size) {
  return out << size.width << " x " << size.height;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// True for a folder too.
bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

Stderr::Stderr() {
  testing::internal::CaptureStderr();
}

std::string Stderr::Text() {
  return testing::internal::GetCapturedStderr();
}

ImagePtr DecodeExactCopy(const std::vector<uint8_t>& file, RowOpener open) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
  std::copy(file.begin(), file.end(), copy.get());
  return DecodePicture(copy.get(), file.size(), open);
}

void ExpectRefused(const std::vector<uint8_t>& file, RowOpener open, const std::string& what,
                   const char* library_line) {
  Stderr err;
  EXPECT_EQ(DecodeExactCopy(file, open), nullptr) << what;
  // Text also ends the capture, so it comes before the checks whose messages should reach the real
  // stream.
  const std::string text = err.Text();
  if (library_line != nullptr) {
    EXPECT_EQ(text.rfind(library_line, 0), 0u) << what << ": " << text;
  } else {
    EXPECT_EQ(text, "") << what;
  }
}
