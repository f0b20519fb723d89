// Small helpers shared by the test suites: scratch folders and pictures made in code.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/row_source.h"
#include "image/scale.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// While it lives, the calling thread cannot create, rename or remove files in `folder` (the
// files already there stay writable): the folder's mode is 0555 and, when the tests run as
// root, root's power to write anywhere is set aside for this thread.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string folder_;
  bool lowered_ = false;
};

// A width x height picture whose pixel (x, y) is pixel(x, y).
ImagePtr MakeImage(int width, int height, const std::function<uint32_t(int, int)>& pixel);

// A picture of reproducible noise.
ImagePtr NoiseImage(int width, int height, uint32_t seed);

uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue);

// `stored` as a photo viewer shows it under an EXIF or TIFF orientation (image/orientation.h):
// the pixel seen at (x, y) taken from the stored picture by the orientation's formula.
ImagePtr SeenAs(const Image& stored, int orientation);

// "320 x 240", for test failure messages.
std::ostream& operator<<(std::ostream& out, const PictureSize& size);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// What the code under test writes to the standard error stream while it lives.
struct Stderr {
  Stderr();
  std::string Text();
};

// `open`'s decoding of `file`, from an exact-size copy of its bytes, so that a sanitizer sees
// any read past their end.
ImagePtr DecodeExactCopy(const std::vector<uint8_t>& file, RowOpener open);

// `file` must be refused by `open`. A refusal of the library's own comes with its line first
// on the standard error stream, starting with `library_line` ("libtiff error: "); with no
// `library_line` (our own refusals: a size over the cap, no pixels) nothing is written there.
void ExpectRefused(const std::vector<uint8_t>& file, RowOpener open, const std::string& what,
                   const char* library_line);
