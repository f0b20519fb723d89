/*
 * Plain string helpers for the window title.
 */
#include "viewer/title.h"

#include "viewer/sonigraf.h"

std::string TitleText(std::string_view file_name) {
  std::string title = kProgramName;
  title += " - [";
  title += file_name;
  title += ']';
  return title;
}

std::string_view FileNamePart(std::string_view path) {
  // The last index tested is 1; paths shorter than two characters skip the loop.
  for (size_t i = path.size(); i-- > 1;) {
    if (path[i] == '/' || path[i] == '\\') return path.substr(i + 1);
  }
  return path;
}
