// The in-memory picture, whole-file reading and whole pictures read from row sources.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "image/image.h"
#include "image/row_source.h"
#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"

// Checks three layers that build on one another: file_load, image_create and ReadAllRows. The file
// tests write their input into a TempDir and compare both the returned buffer and the size output.
// The picture tests probe the pixel limit from both sides, then feed ReadAllRows a generated
// source whose pixel values encode their own position.
TEST(FileLoad, ReadsTheWholeFile) {
  TempDir dir;
  const std::vector<uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 255};
  ASSERT_TRUE(WriteFileBytes(dir.File("ten"), bytes));
  size_t size = 0;
  Buffer<uint8_t> data = file_load(dir.File("ten").c_str(), &size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, 10u);
  EXPECT_EQ(std::vector<uint8_t>(data.get(), data.get() + size), bytes);
}

TEST(FileLoad, EmptyFileIsAnEmptyBuffer) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("empty"), {}));
  // Starts at a nonzero value so that the 0 expected below must have been written by file_load;
  // the non-null buffer tells an empty file from a failure.
  size_t size = 99;
  EXPECT_NE(file_load(dir.File("empty").c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(FileLoad, FailuresAreNullAndLeaveTheSizeAlone) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("locked"), {1, 2, 3}));
  chmod(dir.File("locked").c_str(), 0);
  // Root can read a file despite mode 0, so the locked case counts as a failure only where access
  // is really denied.
  const bool root_reads_anything = access(dir.File("locked").c_str(), R_OK) == 0;

  std::vector<std::string> failing = {dir.File("missing"), dir.path(), "/dev/null"};
  if (!root_reads_anything) failing.push_back(dir.File("locked"));
  for (const std::string& name : failing) {
    size_t size = 12345;
    EXPECT_EQ(file_load(name.c_str(), &size), nullptr) << name;
    EXPECT_EQ(size, 12345u) << name;
  }
}

TEST(ImageCreate, SizesAndLimits) {
  // The sides are 64-bit so that 2^32 reaches the call intact: cut to 32 bits it would become 0,
  // which is an accepted width.
  struct Case {
    int64_t width, height;
    bool ok;
  } cases[] = {
      {0, 5, true},          {5, 0, true},          {3, 2, true},
      {-1, 5, false},        {5, -1, false},        {16384, 16384, true},  // exactly 2^28 pixels
      {16384, 16385, false}, {65535, 65535, false}, {int64_t(1) << 32, 1, false},
  };
  for (const Case& c : cases) {
    ImagePtr image = image_create(c.width, c.height);
    EXPECT_EQ(image != nullptr, c.ok) << c.width << " x " << c.height;
    if (image) {
      EXPECT_EQ(image->width, c.width);
      EXPECT_EQ(image->height, c.height);
      EXPECT_EQ(image->pixel_count(), size_t(c.width * c.height));
    }
  }
}

// The whole-picture loaders are built on row sources: every row lands in its place, top row
// first, and a row that fails gives no picture at all (not one with a hole in it).
TEST(ReadAllRows, RowsLandTopFirstAndAFailedRowGivesNoPicture) {
  class Numbered : public RowSource {
   public:
    Numbered(int32_t width, int32_t height, int32_t failing_row) : failing_row_(failing_row) {
      width_ = width, height_ = height;
    }
    bool ReadRow(uint32_t* out) override {
      if (next_ == failing_row_) return false;
      // Row 2, column 3 gives 2 << 8 | 3 = 515, so a misplaced row or pixel shows up in the
      // comparison.
      for (int32_t x = 0; x < width_; ++x) out[x] = uint32_t(next_ << 8 | x);
      ++next_;
      return true;
    }

   private:
    int32_t failing_row_, next_ = 0;
  };
  // Rows count from 0, so a failing row of -1 never matches.
  Numbered whole(5, 4, -1);
  ImagePtr image = ReadAllRows(whole);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 5);
  ASSERT_EQ(image->height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image->at(x, y), uint32_t(y << 8 | x));
  }
  // The first and the last of the four rows.
  for (int32_t failing : {0, 3}) {
    Numbered broken(5, 4, failing);
    EXPECT_EQ(ReadAllRows(broken), nullptr) << failing;
  }
  Numbered too_large(16385, 16384, -1);
  EXPECT_EQ(ReadAllRows(too_large), nullptr);
}
