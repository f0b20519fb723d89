// The in-memory picture and whole-file reading.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "image/image.h"
#include "image/targa_write.h"
#include "tests/support/test_support.h"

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
  size_t size = 99;
  EXPECT_NE(file_load(dir.File("empty").c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(FileLoad, FailuresAreNullAndLeaveTheSizeAlone) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("locked"), {1, 2, 3}));
  chmod(dir.File("locked").c_str(), 0);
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
