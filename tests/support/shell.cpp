/*
 * Runs a command with std::system and reads its two output files back once it has ended.
 */
#include "tests/support/shell.h"

#include <sys/wait.h>

#include <cstdlib>
#include <vector>

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Each call overwrites the same two files in `dir`; the result holds their text.
Ran Shell(const TempDir& dir, const std::string& command) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const int raw = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  return Ran{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}
