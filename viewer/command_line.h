// The viewer's command line: `sonigraf [PICTURE]`, as a file manager's "Open with" or a menu
// entry starts it; `sonigraf --screenshot` (with `--window`, the window alone) or `--paste`,
// opening with the screen or the clipboard's picture, and `--read-text` with any of these,
// reading the picture's text at once (a key bound to `sonigraf --screenshot --read-text` reads
// the screen aloud); or one of the options that answer without a window.
//
// One Sonigraf a desktop session: a start while a Sonigraf window runs hands its command line
// to that window (app/session_service.h) and ends, unless `--new-window` asks for a window of
// its own. What is handed over is the command line as ForwardedArguments writes it, which the
// running window reads back with the same parser: only these options, and a picture's path
// made whole against the folder the second start ran in.
//
// These arguments are the program's alone. Qt is given only the program's name, so that a
// picture named like one of Qt's own options (-reverse, -style) is a picture like any other,
// and an unknown option is an error the user hears about rather than a setting Qt takes up.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ViewerCommandLine {
  enum class Action {
    kRun,         // open the window, and the picture if one was named
    kHelp,        // print the usage on standard output
    kVersion,     // print kVersionLine on standard output
    kUsageError,  // print `error` and the usage on standard error, exit status 2
  };
  Action action = Action::kRun;
  std::optional<std::string> picture;  // a PICTURE named
  bool paste = false;                  // --paste
  bool screenshot = false;             // --screenshot
  bool window_alone = false;           // --window: the screenshot of the active window only
  bool read_text = false;              // --read-text
  bool new_window = false;             // --new-window: never handed to a running window
  std::string error;
};

// Reads argv[1] ... argv[argc - 1] in order; the first that decides, decides. -h or --help and
// --version answer at once; "--" ends the options, so that a picture whose name begins with a
// dash can be named; any other argument beginning with a dash (but "-" alone) is an unknown
// option. At most one picture: a PICTURE, --paste or --screenshot. --read-text needs one;
// --window needs --screenshot.
ViewerCommandLine ParseViewerCommandLine(int argc, const char* const* argv);
// The same for a list of arguments without the program's name.
ViewerCommandLine ParseViewerCommandLine(const std::vector<std::string>& arguments);

// The arguments that hand `line` (a kRun) to a running window: its options in a fixed order,
// then "--" and the picture's path, made absolute against `working_folder` when it is relative.
// --new-window is never handed over.
std::vector<std::string> ForwardedArguments(const ViewerCommandLine& line,
                                            const std::string& working_folder);

extern const char kViewerUsage[];
