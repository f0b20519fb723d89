// Files that are no picture the program can load, as users are sent them: empty, cut short,
// declaring huge sizes, of a kind or ending we do not read, folders, pipes, missing paths
// and noise. One table, run through every way a file enters the program (the render tool, the
// viewer's Open command and drops); each must fail to load, and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

struct BadFile {
  enum class Kind {
    kFile,       // a regular file holding `bytes`
    kDirectory,  // a folder by that name
    kMissing,    // nothing at all by that name
    kPipe,       // a named pipe that nobody writes to
  };
  std::string name;  // a plain file name; its ending chooses the loader
  std::string what;  // what is wrong with it, for test failure messages
  Kind kind = Kind::kFile;
  std::vector<uint8_t> bytes;
};

// The whole table, made afresh (the same bytes on every call).
std::vector<BadFile> BadFiles();

// Puts `file` into `dir` as its kind says and returns its path.
std::string CreateBadFile(const TempDir& dir, const BadFile& file);
