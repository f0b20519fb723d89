#include "viewer/command_line.h"

#include <cstring>

const char kViewerUsage[] =
    "Usage: sonigraf [--read-text] [PICTURE | --paste | --screenshot]\n"
    "       sonigraf --help | --version\n"
    "\n"
    "Opens Sonigraf's window, which turns a picture into sound. A PICTURE (JPEG, PNG, GIF,\n"
    "WebP, HEIC, AVIF, TIFF, BMP or Targa) opens as File, Open opens it: its sound is made\n"
    "and waits for Play (F5).\n"
    "The preferences are read from sonigraf.ini in the working folder.\n"
    "\n"
    "      --paste       open the picture on the clipboard, as File, Paste picture does\n"
    "      --screenshot  take a screenshot of the whole screen before the window appears, and\n"
    "                    open it\n"
    "      --read-text   read the picture's text at once, as Picture, Read text does\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "      --            end of options: what follows is the picture, even if it begins with -\n";

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv) {
  using Action = ViewerCommandLine::Action;
  ViewerCommandLine line;
  const auto error = [](std::string why) {
    ViewerCommandLine wrong;
    wrong.action = Action::kUsageError;
    wrong.error = std::move(why);
    return wrong;
  };
  const auto answer = [](Action action) {
    ViewerCommandLine answered;
    answered.action = action;
    return answered;
  };
  int pictures = 0;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool a_picture = options_ended || arg[0] != '-' || arg[1] == '\0' ||
                           std::strcmp(arg, "--paste") == 0 ||
                           std::strcmp(arg, "--screenshot") == 0;
    if (a_picture && ++pictures > 1) return error("only one picture can be opened");
    if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_ended = true;
      } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
        return answer(Action::kHelp);
      } else if (std::strcmp(arg, "--version") == 0) {
        return answer(Action::kVersion);
      } else if (std::strcmp(arg, "--paste") == 0) {
        line.paste = true;
      } else if (std::strcmp(arg, "--screenshot") == 0) {
        line.screenshot = true;
      } else if (std::strcmp(arg, "--read-text") == 0) {
        line.read_text = true;
      } else {
        return error(std::string("unknown option ") + arg);
      }
    } else {
      line.picture = arg;
    }
  }
  if (line.read_text && pictures == 0) {
    return error("--read-text needs a PICTURE, --paste or --screenshot");
  }
  return line;
}
