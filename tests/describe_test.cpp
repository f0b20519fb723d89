// sonigraf-describe: what it prints for photos (as text and as JSON), several pictures and one
// that cannot be loaded, file names JSON must escape, and its usage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "image/image_load.h"
#include "image/writers/pdf_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/packaged_photos.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

struct Ran {
  int status;
  std::string out, err;
};

std::string Contents(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// sonigraf-describe with `args` as they are (no shell between), its output and errors captured.
Ran Describe(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  std::vector<std::string> words = {SONIGRAF_DESCRIBE};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (started != 0) return {-1, "", ""};
  int raw = 0;
  waitpid(pid, &raw, 0);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Contents(out), Contents(err)};
}

const std::string kThree = std::string(kDlibFacesFolder) + "/2008_002506.jpg";
const std::string kTwo = std::string(kDlibFacesFolder) + "/2009_004587.jpg";

}  // namespace

// Each picture's size, colours, faces (largest first: size, place, box) and check, a blank line
// between pictures; a picture that cannot be loaded is said on standard error, the others are
// still described, and the exit status is 1.
TEST(DescribeTool, TellsEachPicture) {
  TempDir dir;
  const Ran ran = Describe(dir, {kThree, dir.File("missing.jpg"), kTwo});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out,
            kThree +
                ": 500 by 375 pixels\n"
                "Mostly grey (31 percent), then black (26 percent) and brown (16 percent).\n"
                "face 1: medium, top, 115 55 109 109\n"
                "face 2: medium, middle, 225 96 91 91\n"
                "face 3: medium, right, 330 79 109 109\n"
                "Sharp. Well lit. 3 faces: a medium one at the top, a medium one in the middle, a "
                "medium one at the right.\n"
                "\n" +
                kTwo +
                ": 400 by 500 pixels\n"
                "Mostly grey (57 percent), then blue (18 percent) and black (17 percent).\n"
                "face 1: medium, top, 154 46 76 76\n"
                "face 2: medium, right, 266 280 63 63\n"
                "Sharp. Well lit. 2 faces: a medium one at the top, a medium one at the right.\n");
  EXPECT_EQ(ran.err, "Error loading " + dir.File("missing.jpg") + "\n");

  const Ran one = Describe(dir, {std::string(kDlibFacesFolder) + "/dogs.jpg"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out.substr(one.out.rfind('\n', one.out.size() - 2) + 1),
            "Sharp. Well lit. No faces.\n");
}

// --json: one line, one object, for each picture; the error's line for the one that cannot be
// loaded; a face cut off by the picture's left edge names the edge, its box reaching past it.
TEST(DescribeTool, Json) {
  TempDir dir;
  // The photo with the left 30 percent of the man's face cut away.
  const ImagePtr photo = image_load(kTwo.c_str());
  ASSERT_NE(photo, nullptr);
  const int left = 154 + 23;
  const ImagePtr cut = MakeImage(photo->width - left, photo->height,
                                 [&](int x, int y) { return photo->at(left + x, y); });
  ASSERT_TRUE(WriteFileBytes(dir.File("cut.png"), EncodePng(*cut)));
  const Ran ran = Describe(dir, {"--json", kTwo, dir.File("missing.jpg"), dir.File("cut.png")});
  EXPECT_EQ(ran.status, 1);
  const std::string cut_line = ran.out.substr(ran.out.rfind('\n', ran.out.size() - 2) + 1);
  EXPECT_EQ(ran.out.substr(0, ran.out.size() - cut_line.size()),
            "{\"file\": \"" + kTwo +
                "\", \"width\": 400, \"height\": 500, \"faces\": [{\"x\": 154, \"y\": 46, "
                "\"width\": 76, \"height\": 76, \"size\": \"medium\", \"place\": \"top\", "
                "\"cut\": []}, {\"x\": 266, \"y\": 280, \"width\": 63, \"height\": 63, \"size\": "
                "\"medium\", \"place\": \"right\", \"cut\": []}], \"blurred\": false, \"light\": "
                "\"well lit\"}\n"
                "{\"file\": \"" +
                dir.File("missing.jpg") + "\", \"error\": \"Error loading " +
                dir.File("missing.jpg") + "\"}\n");
  EXPECT_EQ(cut_line.rfind("{\"file\": \"" + dir.File("cut.png") + "\", \"width\": 223, ", 0), 0u)
      << cut_line;
  EXPECT_NE(cut_line.find("\"place\": \"top left\", \"cut\": [\"left\"]}"), std::string::npos)
      << cut_line;
  EXPECT_NE(cut_line.find("{\"x\": -"), std::string::npos) << cut_line;
  const std::string end = "], \"blurred\": false, \"light\": \"well lit\"}\n";
  EXPECT_EQ(cut_line.substr(cut_line.size() - std::min(end.size(), cut_line.size())), end);
}

// A PDF is described page by page, each page named and drawn at 300 dots per inch; its JSON
// objects carry the page's number.
TEST(DescribeTool, DescribesEachPageOfAPdf) {
  TempDir dir;
  PdfLayout layout;
  PdfPage small, wide;
  small.width = 72;  // an inch by half an inch: 300 by 150 pixels
  small.height = 36;
  wide.width = 144;
  wide.height = 36;
  layout.pages = {small, wide};
  const std::string pdf = dir.File("blank.pdf");
  ASSERT_TRUE(WriteFileBytes(pdf, EncodePdf(layout)));
  const Ran ran = Describe(dir, {pdf});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out.rfind(pdf + ", page 1 of 2: 300 by 150 pixels\n", 0), 0u) << ran.out;
  EXPECT_NE(ran.out.find("\n\n" + pdf + ", page 2 of 2: 600 by 150 pixels\n"), std::string::npos)
      << ran.out;
  const Ran json = Describe(dir, {"--json", pdf});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\"file\": \"" + pdf + "\", \"page\": 1, \"width\": 300, ", 0), 0u)
      << json.out;
  EXPECT_NE(json.out.find("\n{\"file\": \"" + pdf + "\", \"page\": 2, \"width\": 600, "),
            std::string::npos)
      << json.out;
}

// A file's name goes into JSON escaped: quotes, backslashes and control characters, and a byte
// that is no UTF-8 as U+FFFD; well-formed UTF-8 as it is. A name that begins with a dash is a
// picture after --.
TEST(DescribeTool, FileNamesInJson) {
  TempDir dir;
  const ImagePtr small = MakeImage(32, 24, [](int x, int) { return x < 16 ? 0u : 0xFFFFFFu; });
  const std::string name = "-a \"q\" \\ \t caf\xC3\xA9 \xFF\xC3.png";
  ASSERT_TRUE(WriteFileBytes(dir.File(name), EncodePng(*small)));
  const Ran ran = Describe(dir, {"--json", "--", dir.File(name)});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "{\"file\": \"" + dir.path() +
                         "/-a \\\"q\\\" \\\\ \\u0009 caf\xC3\xA9 \\ufffd\\ufffd.png\", \"width\": "
                         "32, \"height\": 24, \"faces\": [], \"blurred\": false, \"light\": "
                         "\"very bright\"}\n");
  const Ran relative = Describe(dir, {"--json", "-x.png"});
  EXPECT_EQ(relative.status, 2);
}

TEST(DescribeTool, Usage) {
  TempDir dir;
  const Ran help = Describe(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: sonigraf-describe [--json] [--] PICTURE...\n", 0), 0u);
  const Ran version = Describe(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "sonigraf-describe (Sonigraf) " SONIGRAF_PROJECT_VERSION "\n");
  const struct {
    std::vector<std::string> args;
    const char* why;
  } wrong[] = {{{}, "PICTURE is needed"},
               {{"--json"}, "PICTURE is needed"},
               {{"--colour", kTwo}, "unknown option --colour"}};
  for (const auto& w : wrong) {
    const Ran ran = Describe(dir, w.args);
    EXPECT_EQ(ran.status, 2) << w.why;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, std::string("sonigraf-describe: ") + w.why + "\n" + help.out);
  }
}
