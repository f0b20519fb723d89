/*
 * Holds the state the viewer's parts share and the checked copy that fills the path.
 */
#include "viewer/sonigraf.h"

#include <cstring>

#include "text/recognition.h"

char current_path[kPathSize];
ImagePtr current_image;
int32_t current_resolution = 0;
std::optional<ScreenPlace> current_screen_place;
DocumentPtr current_document;
int current_page = 0;
std::optional<PageText> current_page_text;
std::string current_document_name;
std::string current_image_name;
std::string current_save_name;
std::string current_document_save_name;
std::string current_text_languages = kDefaultTextLanguage;

bool SetCurrentPath(std::string_view path) {
  // A path of 999 bytes still leaves index 999 for its zero; both checks precede the copy, so a
  // refusal changes nothing.
  if (path.size() >= kPathSize || path.find('\0') != std::string_view::npos) return false;
  std::memcpy(current_path, path.data(), path.size());
  current_path[path.size()] = '\0';
  return true;
}
