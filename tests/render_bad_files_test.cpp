// The render tool fed every bad file, run with a cap on its memory and its time, so that a
// loader which allocated a huge picture or went round in circles fails here instead of
// taking the machine with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/bad_files.h"
#include "tests/support/test_support.h"

namespace {

// AddressSanitizer reserves terabytes of address space for its shadow memory at start, so a
// cap on address space would stop a sanitized tool before main. There only the time cap and
// the resident size tell.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// 1.5 GiB of address space: far more than the tool needs for a few kilobytes of input, less
// than the 2^28-pixel picture (1 GiB) and its sound (512 MiB) together.
constexpr long kAddressSpaceKiB = 1536 * 1024;
constexpr int kSecondsAllowed = 20;
const std::string kNotAPicture =
    "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, or Targa "
    "named .tga)\n";  // a guard
                // against hangs;
                // a bad file
                // takes
                // milliseconds
// What the tool may hold at its peak for a few kilobytes of input; the sanitizers' own
// bookkeeping counts in too.
constexpr long kMaxResidentKiB = (kSanitized ? 256 : 64) * 1024;

struct CappedRun {
  int status = -1;  // the exit status; -1 when ended by a signal (a crash, or the time cap)
  long max_resident_kib = 0;
  std::string err;
};

CappedRun RenderCapped(const TempDir& dir, const std::string& picture, const std::string& output) {
  const std::string err_file = dir.File("stderr.txt");
  std::string command;
  if (!kSanitized) command += "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && ";
  command += "exec timeout -s KILL " + std::to_string(kSecondsAllowed) + " " SONIGRAF_RENDER " '" +
             picture + "' '" + output + "' 2>'" + err_file + "'";
  CappedRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  rusage usage{};
  // The shell's usage includes the tool's, which timeout waited for.
  if (pid < 0 || wait4(pid, &raw, 0, &usage) != pid) return run;
  if (WIFEXITED(raw) && WEXITSTATUS(raw) != 128 + SIGKILL) run.status = WEXITSTATUS(raw);
  run.max_resident_kib = usage.ru_maxrss;
  const std::vector<uint8_t> err = ReadFileBytes(err_file);
  run.err.assign(err.begin(), err.end());
  return run;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(RenderBadFiles, EachFailsWithItsMessageAndWritesNothing) {
  TempDir dir;
  const std::string output = dir.File("out.wav");
  for (const BadFile& file : BadFiles()) {
    const std::string path = CreateBadFile(dir, file);
    const CappedRun run = RenderCapped(dir, path, output);
    EXPECT_EQ(run.status, 1) << file.what << ": " << run.err;
    // The decoding library may say what it found first, or the tool that the file is no
    // picture it reads; the last line is ours.
    const std::string ours = "Error loading " + path + "\n";
    switch (file.says) {
      case BadFile::Says::kNothing:
        EXPECT_EQ(run.err, ours) << file.what;
        break;
      case BadFile::Says::kNotAPicture:
        EXPECT_EQ(run.err, kNotAPicture + ours) << file.what;
        break;
      case BadFile::Says::kLibraryError:
        EXPECT_TRUE(EndsWith(run.err, ours)) << file.what << ": " << run.err;
        EXPECT_GT(run.err.size(), ours.size()) << file.what;
        EXPECT_EQ(run.err.find("Error loading"), run.err.size() - ours.size()) << file.what;
        break;
    }
    EXPECT_LT(run.max_resident_kib, kMaxResidentKiB) << file.what;
    EXPECT_FALSE(FileExists(output)) << file.what;
  }
  // Nothing but the table's own files and the captured messages is left in the folder: no
  // output, and no temporary file beside it.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("out.wav", 0), std::string::npos)
        << entry.path();
    ++entries;
  }
  size_t made = 1;  // stderr.txt
  for (const BadFile& file : BadFiles()) made += file.kind != BadFile::Kind::kMissing;
  EXPECT_EQ(entries, made);
}

// The caps leave room for real work: a picture the tool can load renders under them, and
// its peak is measured (so the bound above is no empty check).
TEST(RenderBadFiles, TheCapsLetAGoodPictureThrough) {
  TempDir dir;
  const std::vector<BadFile> files = BadFiles();
  const auto misnamed = std::find_if(files.begin(), files.end(),
                                     [](const BadFile& file) { return file.name == "targa.png"; });
  ASSERT_NE(misnamed, files.end());
  BadFile good = *misnamed;
  good.name = "good.tga";
  const CappedRun run = RenderCapped(dir, CreateBadFile(dir, good), dir.File("out.wav"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists(dir.File("out.wav")));
  EXPECT_GT(run.max_resident_kib, 0);
}
