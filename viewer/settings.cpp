#include "viewer/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/preference_table.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal number at the start of `line` as "%d" would: white space skipped, an
// optional sign, at least one digit, the rest ignored. Numbers beyond the 32-bit range are
// held at its ends; no such value is one the settings accept. A zero byte ends the line.
bool ParseNumber(const char* line, size_t length, int32_t* number) {
  size_t i = 0;
  while (i < length && IsSpace(line[i])) ++i;
  bool negative = false;
  if (i < length && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i == length || line[i] < '0' || line[i] > '9') return false;
  int64_t magnitude = 0;
  for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (line[i] - '0');
    if (magnitude > int64_t{INT32_MAX} + 1) magnitude = int64_t{INT32_MAX} + 1;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  *number = int32_t(value > INT32_MAX ? INT32_MAX : value);
  return true;
}

// One line as the C library's line reader takes it into a 1000-byte buffer: up to and
// including the next newline, but never more than kSettingsLineLength bytes.
size_t LineLength(const char* text, size_t size) {
  size_t length = 0;
  while (length < size && length < kSettingsLineLength) {
    if (text[length++] == '\n') break;
  }
  return length;
}

// True for "deu+eng": codes of letters, digits and '_', joined by single '+'.
bool IsLanguageList(const std::string& line) {
  if (line.empty() || line.front() == '+' || line.back() == '+') return false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const bool code_char =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!code_char && !(c == '+' && line[i - 1] != '+')) return false;
  }
  return true;
}

}  // namespace

int ReadSettings(const char* text, size_t size, Preferences* preferences, std::string* languages) {
  size_t at = 0;
  int fields = 0;
  for (; fields < int(kPreferenceGroupCount) && at < size; ++fields) {
    const size_t length = LineLength(text + at, size - at);
    int32_t value;
    if (!ParseNumber(text + at, length, &value)) break;
    at += length;
    preferences->*kPreferenceGroups[fields].field = AcceptedValue(fields, value);
  }
  if (languages != nullptr && fields == int(kPreferenceGroupCount) && at < size) {
    size_t length = LineLength(text + at, size - at);
    size_t begin = 0;
    while (begin < length && IsSpace(text[at + begin])) ++begin;
    while (length > begin && IsSpace(text[at + length - 1])) --length;
    const std::string line(text + at + begin, length - begin);
    if (IsLanguageList(line)) *languages = line;
  }
  return fields;
}

int ReadSettingsFile(const char* file_name, Preferences* preferences, std::string* languages) {
  FILE* file = std::fopen(file_name, "r");
  if (file == nullptr) return 0;
  // One line a field (and the languages' line) is read at most, so nothing beyond that many of
  // the longest lines matters.
  char text[(kPreferenceGroupCount + 1) * kSettingsLineLength];
  const size_t size = std::fread(text, 1, sizeof text, file);
  std::fclose(file);
  return ReadSettings(text, size, preferences, languages);
}

namespace {

// Creates the temporary file beside `file_name`, named after this process so that two
// viewers saving in one folder never share it. A file of that name can only be left over
// from an earlier process that had our id, and is replaced.
FILE* CreateTemporary(const std::string& name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FILE* file = fdopen(fd, "w");
      if (file == nullptr) close(fd);
      return file;
    }
    if (errno != EEXIST || unlink(name.c_str()) != 0) return nullptr;
  }
  return nullptr;
}

bool WriteLines(FILE* file, const Preferences& preferences, const std::string& languages) {
  for (const PreferenceGroup& group : kPreferenceGroups) {
    if (std::fprintf(file, "%d\n", int(preferences.*group.field)) < 0) return false;
  }
  if (!languages.empty() && std::fprintf(file, "%s\n", languages.c_str()) < 0) return false;
  // Flushed and synced before the rename, so the new name never points at a file whose
  // content could still be lost.
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

bool WriteSettingsFile(const char* file_name, const Preferences& preferences,
                       const std::string& languages) {
  const std::string temporary =
      std::string(file_name) + "." + std::to_string(long(getpid())) + ".tmp";
  FILE* file = CreateTemporary(temporary);
  if (file == nullptr) return false;
  const bool written = WriteLines(file, preferences, languages);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), file_name) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
