// The viewer started from a command line, as a file manager's "Open with" or the desktop's
// menu starts it: `sonigraf PICTURE` on Qt's offscreen platform, in a copy of the program
// that reports what its window showed (tests/support/window_observer.cpp); and the options
// that the program answers without a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/programs.h"
#include "tests/support/test_support.h"
#include "viewer/command_line.h"
#include "viewer/settings.h"

namespace {

// The programs run on a session bus of the test's own: one Sonigraf a session is then this
// test's, never a window of the machine's desktop.
class OwnSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    bus_ = std::make_unique<PrivateBus>();
    ASSERT_FALSE(bus_->address().empty()) << "dbus-daemon could not be started";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
  }
  void TearDown() override { bus_.reset(); }

 private:
  std::unique_ptr<PrivateBus> bus_;
};

::testing::Environment* const own_bus = ::testing::AddGlobalTestEnvironment(new OwnSessionBus);

struct Outcome {
  int status;
  std::string out, err;
};

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Runs `program` with `args` (quoted for the shell) in `folder`, with `environment` settings
// before it, and at most a minute to finish.
Outcome Start(const TempDir& folder, const std::string& environment, const std::string& program,
              const std::string& args) {
  const std::string out = folder.File("stdout.txt"), err = folder.File("stderr.txt");
  const std::string command = "cd '" + folder.path() + "' && env " + environment + " timeout 60 " +
                              program + " " + args + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Text(ReadFileBytes(out)),
          Text(ReadFileBytes(err))};
}

// The window's start without a picture, as the observer reports it.
const std::string kEmptyWindow =
    "title: Sonigraf - []\n"
    "description: Open a picture from the File menu, or drop one here, and Play sounds it.\n"
    "focus: the window\n"
    "sound: no sound\n"
    "after Play: no sound\n"
    "Qt was given: the program's name only\n";

}  // namespace

// The picture opens as the Open command opens it: the title, its facts for the screen reader,
// the sound made and waiting, Play focused; a picture that cannot be loaded gives the error
// box over the window, which stays empty.
TEST(CommandLine, APictureNamedOnTheCommandLineOpensInTheWindow) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("pic.tga"), EncodeTarga(*NoiseImage(210, 105, 1))));
  // A PNG named like one of Qt's own options: Qt never sees it, so it is a picture.
  ASSERT_TRUE(WriteFileBytes(dir.File("-reverse"), EncodePng(*NoiseImage(30, 20, 2))));
  const struct {
    std::string args, expected;
  } cases[] = {
      {dir.File("pic.tga"),  // a file manager names it by its whole path
       "title: Sonigraf - [pic.tga]\n"
       "description: pic.tga: 210 by 105 pixels, 0.5 seconds\n"
       "focus: Play\n"
       "sound: stopped, 22050 samples at 44100 a second\n"
       "after Play: playing, 22050 samples at 44100 a second\n"
       "Qt was given: the program's name only\n"},
      {"-- -reverse",
       "title: Sonigraf - [-reverse]\n"
       "description: -reverse: 30 by 20 pixels, 0.0 seconds\n"
       "focus: Play\n"
       "sound: stopped, 600 samples at 44100 a second\n"
       "after Play: playing, 600 samples at 44100 a second\n"
       "Qt was given: the program's name only\n"},
      {"missing.tga",
       "message: Error: Error loading missing.tga\\n (over the window)\n" + kEmptyWindow},
      {"", kEmptyWindow},
  };
  for (const auto& c : cases) {
    const Outcome run =
        Start(dir, "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy", SONIGRAF_OBSERVED, c.args);
    EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, c.expected) << c.args << "\n" << run.err;
  }
}

// Started from the desktop's menu the working folder is the home folder: the preferences come
// from sonigraf.ini there, as they do for a picture named on the command line.
TEST(CommandLine, ThePreferencesComeFromTheWorkingFolder) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("pic.tga"), EncodeTarga(*NoiseImage(210, 105, 1))));
  Preferences slow;
  slow.sample_rate = 22050;
  ASSERT_TRUE(WriteSettingsFile(dir.File(kSettingsFile).c_str(), slow));
  const Outcome run =
      Start(dir, "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy", SONIGRAF_OBSERVED, "pic.tga");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("description: pic.tga: 210 by 105 pixels, 1.0 seconds\n"
                         "focus: Play\n"
                         "sound: stopped, 22050 samples at 22050 a second\n"),
            std::string::npos)
      << run.out;
}

// Answered before Qt starts: run where no window could be shown (Qt would end the program if
// it tried), the options still answer, and a wrong one gives the usage on standard error and
// exit status 2.
TEST(CommandLine, OptionsAreAnsweredWithoutAWindow) {
  TempDir dir;
  const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb";
  const std::string usage = kViewerUsage;
  ASSERT_EQ(usage.substr(0, usage.find('\n') + 1),
            "Usage: sonigraf [--read-text] [PICTURE | --paste | --screenshot [--window]]\n");
  const struct {
    std::string args;
    int status;
    std::string out, err;
  } cases[] = {
      {"--help", 0, usage, ""},
      {"-h missing.tga", 0, usage, ""},
      {"--version", 0, "Sonigraf " SONIGRAF_PROJECT_VERSION "\n", ""},
      {"--bogus pic.tga", 2, "", "sonigraf: unknown option --bogus\n" + usage},
      {"-platform offscreen", 2, "", "sonigraf: unknown option -platform\n" + usage},
      {"a.tga b.tga", 2, "", "sonigraf: only one picture can be opened\n" + usage},
      {"--paste --screenshot", 2, "", "sonigraf: only one picture can be opened\n" + usage},
      {"--read-text a.tga --paste", 2, "", "sonigraf: only one picture can be opened\n" + usage},
      {"--read-text", 2, "",
       "sonigraf: --read-text needs a PICTURE, --paste or --screenshot\n" + usage},
      {"--screenshot --read-text --help", 0, usage, ""},
      {"--window", 2, "", "sonigraf: --window needs --screenshot\n" + usage},
      {"--new-window --window pic.tga", 2, "", "sonigraf: --window needs --screenshot\n" + usage},
  };
  for (const auto& c : cases) {
    const Outcome run = Start(dir, no_display, SONIGRAF, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
  }
}
