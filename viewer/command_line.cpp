#include "viewer/command_line.h"

#include <cstring>

const char kViewerUsage[] =
    "Usage: sonigraf [PICTURE]\n"
    "       sonigraf --help | --version\n"
    "\n"
    "Opens Sonigraf's window, which turns a picture into sound. A PICTURE (JPEG, PNG, GIF,\n"
    "WebP, HEIC, AVIF, TIFF, BMP or Targa) opens as File, Open opens it: its sound is made\n"
    "and waits for Play (F5).\n"
    "The preferences are read from sonigraf.ini in the working folder.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         end of options: what follows is the picture, even if it begins with -\n";

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv) {
  using Action = ViewerCommandLine::Action;
  ViewerCommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_ended = true;
      } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        return {Action::kHelp, std::nullopt, ""};
      } else if (std::strcmp(arg, "--version") == 0) {
        return {Action::kVersion, std::nullopt, ""};
      } else {
        return {Action::kUsageError, std::nullopt, std::string("unknown option ") + arg};
      }
    } else if (line.picture) {
      return {Action::kUsageError, std::nullopt, "only one picture can be opened"};
    } else {
      line.picture = arg;
    }
  }
  return line;
}
