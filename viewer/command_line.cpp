/*
 * Reads the viewer's command line into a ViewerCommandLine and writes one back as arguments for a
 * window that already runs. Parsing is a single pass that stops at the first error, help or
 * version, followed by checks on options that depend on each other. What ForwardedArguments writes
 * must stay readable by the same parser, so an option added to one may need adding to the other.
 */
#include "viewer/command_line.h"

#include <cstring>

const char kViewerUsage[] =
    "Usage: sonigraf [--read-text] [PICTURE | --paste | --screenshot [--window]]\n"
    "                [--new-window]\n"
    "       sonigraf --help | --version\n"
    "\n"
    "Opens Sonigraf's window, which turns a picture into sound. A PICTURE (JPEG, PNG, GIF,\n"
    "WebP, HEIC, AVIF, TIFF, BMP or Targa) opens as File, Open opens it: its sound is made\n"
    "and waits for Play (F5).\n"
    "While a Sonigraf window runs, a second start hands it what was asked and ends: that\n"
    "window comes to the front and opens the picture, or takes the screen.\n"
    "The preferences are read from sonigraf.ini in the working folder.\n"
    "\n"
    "      --paste       open the picture on the clipboard, as File, Paste picture does\n"
    "      --screenshot  take a screenshot of the whole screen before the window appears, and\n"
    "                    open it\n"
    "      --window      with --screenshot: only the window that was active, with its frame\n"
    "      --read-text   read the picture's text at once, as Picture, Read text does\n"
    "      --new-window  open a window of its own even when a Sonigraf window runs\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "      --            end of options: what follows is the picture, even if it begins with -\n";

ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return ParseViewerCommandLine(arguments);
}

ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& arguments) {
  using Action = ViewerCommandLine::Action;
  ViewerCommandLine line;
  // Starts from a fresh object, so nothing from the options read so far comes along with the
  // error; `answer` does the same.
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
  for (const std::string& arg : arguments) {
    // An empty argument and a lone dash are too short to be options, so both count as pictures.
    const bool an_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    const bool a_picture = !an_option || arg == "--paste" || arg == "--screenshot";
    // Counts the three sources together, so --paste with a PICTURE is refused, and so is
    // --screenshot given twice.
    if (a_picture && ++pictures > 1) return error("only one picture can be opened");
    if (!an_option) {
      line.picture = arg;
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      return answer(Action::kHelp);
    } else if (arg == "--version") {
      return answer(Action::kVersion);
    } else if (arg == "--paste") {
      line.paste = true;
    } else if (arg == "--screenshot") {
      line.screenshot = true;
    } else if (arg == "--window") {
      line.window_alone = true;
    } else if (arg == "--read-text") {
      line.read_text = true;
    } else if (arg == "--new-window") {
      line.new_window = true;
    } else {
      return error("unknown option " + arg);
    }
  }
  // These two checks wait for the end of the loop because the options may come in any order:
  // --window --screenshot is as good as the reverse.
  if (line.read_text && pictures == 0) {
    return error("--read-text needs a PICTURE, --paste or --screenshot");
  }
  if (line.window_alone && !line.screenshot) return error("--window needs --screenshot");
  return line;
}

std::vector<std::string> ForwardedArguments(const ViewerCommandLine& line,
                                            const std::string& working_folder) {
  std::vector<std::string> arguments;
  if (line.paste) arguments.emplace_back("--paste");
  if (line.screenshot) arguments.emplace_back("--screenshot");
  if (line.window_alone) arguments.emplace_back("--window");
  if (line.read_text) arguments.emplace_back("--read-text");
  if (line.picture) {
    // Ends the options, so the parser at the other end takes the path as a picture whatever it
    // begins with.
    arguments.emplace_back("--");
    std::string path = *line.picture;
    if (path.empty() || path[0] != '/') {
      // A slash is added only where the folder lacks one: /home/me and a.png give /home/me/a.png,
      // while / gives /a.png.
      path = working_folder + (!working_folder.empty() && working_folder.back() == '/' ? "" : "/") +
             path;
    }
    arguments.push_back(std::move(path));
  }
  return arguments;
}
