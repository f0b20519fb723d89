// Files that are no picture the program can load, as users are sent them: empty, cut short,
// damaged, declaring huge sizes, of a kind we do not read, folders, pipes, missing paths and
// noise. One table, run through every way a file enters the program (the render tool, the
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
  // What the program says before its "Error loading" line.
  enum class Says {
    kNothing,       // nothing: the file cannot be read, or its loader fails without a word
    kNotAPicture,   // that the file is no picture it reads, in its own one line
    kLibraryError,  // the decoding library's message, a line or more
  };
  std::string name;  // a plain file name; its content chooses the loader (".tga" for Targa)
  std::string what;  // what is wrong with it, for test failure messages
  Kind kind = Kind::kFile;
  std::vector<uint8_t> bytes;
  Says says = Says::kNothing;
};

// The whole table, made afresh (the same bytes on every call).
std::vector<BadFile> BadFiles();

// Puts `file` into `dir` as its kind says and returns its path.
std::string CreateBadFile(const TempDir& dir, const BadFile& file);
