// Programs run through the shell, as a user runs them, their output and errors captured.
#pragma once

#include <string>

#include "tests/support/test_support.h"

struct Ran {
  int status;  // the exit status; -1 when the program did not exit
  std::string out, err;
};

// The whole file at `path`, as text ("" when it cannot be read).
std::string ReadText(const std::string& path);

// Runs `command` through the shell, its standard output and error captured in files in `dir`.
Ran Shell(const TempDir& dir, const std::string& command);

// `path` in single quotes, for the shell.
std::string Quoted(const std::string& path);
