// The settings file, read from memory and from disk, and written safely.
#include "viewer/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "image/writers/targa_write.h"
#include "tests/support/test_support.h"
#include "viewer/preference_table.h"

namespace {

// The preferences as one number a group, in the table's order: the settings file's lines.
using Prefs = std::vector<int32_t>;

// Reads each field through the member pointer in its table entry, so two Preferences can be
// compared as plain vectors and a failure prints numbers in the order of the file's lines.
Prefs Of(const Preferences& preferences) {
  Prefs values;
  for (const PreferenceGroup& group : kPreferenceGroups) values.push_back(preferences.*group.field);
  return values;
}

// `first` for the first groups, the defaults for the rest.
Prefs Padded(const Prefs& first) {
  // Starts from a default Preferences and overwrites only the leading groups: {22050, 3} becomes
  // {22050, 3, 1, 1, 0, 0, 0}. `first` must not be longer than the table, as the index is not
  // checked.
  Preferences preferences;
  for (size_t g = 0; g < first.size(); ++g) preferences.*kPreferenceGroups[g].field = first[g];
  return Of(preferences);
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// An empty prefix, which Padded turns into the default of every group.
const Prefs kDefaults = {};

}  // namespace

TEST(ReadSettings, ReadsLineByLineAndStopsAtTheFirstUnreadableLine) {
  // 5 + 994 = 999 bytes. With "3" straight after them, the next read begins at the "3" and takes
  // it as the second line. With only the newline after them, the next read holds an empty line,
  // and reading stops with one field.
  const std::string spaces(994, ' ');  // "22050" and these fill one 999-byte read
  struct Case {
    const char* name;
    std::string text;
    // Counts the lines that held a number, even when its value is refused: "8000" counts as 1
    // though the rate stays 44100.
    int fields;
    Prefs expected;
  } cases[] = {
      {"all seven", "22050\n2\n0\n4\n2\n1\n2\n", 7, {22050, 2, 0, 4, 2, 1, 2}},
      {"six, as saved before the emphasis", "22050\n2\n0\n4\n2\n1\n", 6, {22050, 2, 0, 4, 2, 1}},
      {"five, as saved before the style", "22050\n2\n0\n4\n2\n", 5, {22050, 2, 0, 4, 2, 0}},
      {"four, as saved before the size", "22050\n2\n0\n4\n", 4, {22050, 2, 0, 4, 0}},
      {"unknown rate", "8000\n", 1, {44100, 0, 1, 1, 0}},
      {"two lines", "11025\n3\n", 2, {11025, 3, 1, 1, 0}},
      {"abc stops before a good line", "11025\n2\nabc\n2\n", 2, {11025, 2, 1, 1, 0}},
      {"out-of-table values", "11025\n7\n5\n3\n", 4, {11025, 0, 1, 1, 0}},
      {"text after the number", "22050 Hz\n1 red\n", 2, {22050, 1, 1, 1, 0}},
      {"white space and signs", "  +22050\n\t-0\n+0\n -4\n", 4, {22050, 0, 0, 1, 0}},
      {"negative rate", "-11025\n", 1, kDefaults},
      {"beyond 32 bits is not wrapped", "4294989346\n-4294967294\n", 2, kDefaults},
      {"long line is split", "22050" + spaces + "3\n0\n", 3, {22050, 3, 0, 1, 0}},
      {"999 bytes then the newline", "22050" + spaces + "\n2\n", 1, {22050, 0, 1, 1, 0}},
      {"empty line stops", "22050\n\n2\n", 1, {22050, 0, 1, 1, 0}},
      {"blank line stops", "   \n2\n", 0, kDefaults},
      {"no last newline", "22050\n2", 2, {22050, 2, 1, 1, 0}},
      {"CR LF lines", "11025\r\n3\r\n0\r\n", 3, {11025, 3, 0, 1, 0}},
      {"zero byte ends a line",
       std::string("\0"
                   "22050\n",
                   7),
       0, kDefaults},
      {"unknown size", "11025\n1\n0\n2\n9\n", 5, {11025, 1, 0, 2, 0}},
      {"negative size", "11025\n1\n0\n2\n-3\n", 5, {11025, 1, 0, 2, 0}},
      {"a word for the size", "11025\n1\n0\n2\nlarge\n", 4, {11025, 1, 0, 2, 0}},
      {"unknown style", "11025\n1\n0\n2\n3\n2\n", 6, {11025, 1, 0, 2, 3, 0}},
      {"negative style", "11025\n1\n0\n2\n3\n-1\n", 6, {11025, 1, 0, 2, 3, 0}},
      {"a word for the style", "11025\n1\n0\n2\n3\nscan\n", 5, {11025, 1, 0, 2, 3, 0}},
      {"unknown emphasis", "11025\n1\n0\n2\n3\n1\n3\n", 7, {11025, 1, 0, 2, 3, 1, 0}},
      {"negative emphasis", "11025\n1\n0\n2\n3\n1\n-2\n", 7, {11025, 1, 0, 2, 3, 1, 0}},
      {"a word for the emphasis", "11025\n1\n0\n2\n3\n1\ndark\n", 6, {11025, 1, 0, 2, 3, 1}},
      {"lines after the seventh", "11025\n1\n0\n2\n3\n1\n1\n2\n", 7, {11025, 1, 0, 2, 3, 1, 1}},
      {"empty", "", 0, kDefaults},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a refused or unread line shows up as the default and nothing carries
    // over from the case before.
    Preferences preferences;
    // The size goes with the data, so the case with a zero byte hands over all 7 of its bytes.
    EXPECT_EQ(ReadSettings(c.text.data(), c.text.size(), &preferences), c.fields) << c.name;
    EXPECT_EQ(Of(preferences), Padded(c.expected)) << c.name;
  }
}

TEST(ReadSettings, FieldsNotReadKeepTheirValues) {
  Preferences preferences{22050,       kBlue,      kNormal,          kLoopPingPong,
                          kSizeMedium, kStyleScan, kEmphasisOutlines};
  // "x" stops the reading after the rate. The two lines of 1 after it differ from the direction
  // and loop mode set above, so reading on past the "x" would show.
  const std::string text = "11025\nx\n1\n1\n";
  EXPECT_EQ(ReadSettings(text.data(), text.size(), &preferences), 1);
  EXPECT_EQ(Of(preferences), (Prefs{11025, kBlue, kNormal, kLoopPingPong, kSizeMedium, kStyleScan,
                                    kEmphasisOutlines}));
}

TEST(ReadSettings, TheEighthLineNamesTheTextLanguages) {
  // All seven number lines must be read before a line is taken as the languages. In the last case
  // "deu+eng" stands seventh, where it is an unreadable number and ends the reading.
  const std::string seven = "22050\n2\n0\n4\n2\n1\n2\n";
  struct Case {
    std::string text;
    std::string languages;  // as read; "kept" when the line is refused
  } cases[] = {
      {seven + "deu+eng\n", "deu+eng"},
      {seven + "fra", "fra"},                         // no newline at the end
      {seven + "  chi_sim+eng \r\n", "chi_sim+eng"},  // white space around it
      {seven + "eng\nlater lines\n", "eng"},
      {seven, "kept"},                 // saved before the languages
      {seven + "\n", "kept"},          // empty
      {seven + "deu++eng\n", "kept"},  // an empty code
      {seven + "+deu\n", "kept"},
      {seven + "deu+\n", "kept"},
      {seven + "deu eng\n", "kept"},                // codes are joined by +
      {seven + "../../etc\n", "kept"},              // a path
      {"22050\n2\n0\n4\n2\n1\ndeu+eng\n", "kept"},  // the seventh line missing
  };
  for (const Case& c : cases) {
    Preferences preferences;
    std::string languages = "kept";
    ReadSettings(c.text.data(), c.text.size(), &preferences, &languages);
    EXPECT_EQ(languages, c.languages) << c.text;
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  // Only builds the path. No file is there until a test writes one, which the missing-file test
  // relies on.
  std::string File() const { return dir_.File("sonigraf.ini"); }
  // Everything in the folder, to see that no temporary file was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // The iterator promises no order; that is enough here because the tests expect a single entry.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  TempDir dir_;
};

TEST_F(SettingsFile, MissingFileSetsNothing) {
  Preferences preferences{22050, kRed, kNormal, kLoopNormal, kSizeSmall};
  // The result 0 is the same as for a file whose first line is unreadable, so a caller cannot tell
  // the two apart by it.
  EXPECT_EQ(ReadSettingsFile(File().c_str(), &preferences), 0);
  EXPECT_EQ(Of(preferences), Padded({22050, kRed, kNormal, kLoopNormal, kSizeSmall}));
}

TEST_F(SettingsFile, WritesOneLinePerFieldAndReadsThemBack) {
  ASSERT_TRUE(WriteFileBytes(File(), {'o', 'l', 'd', '\n'}));
  // Every field differs from its default, so a line lost in writing or reading cannot go unnoticed
  // when the file is read back into default preferences below.
  const Preferences saved{11025,      kGreen,     kNormal,      kLoopPingPong,
                          kSizeLarge, kStyleScan, kEmphasisDark};
  ASSERT_TRUE(WriteSettingsFile(File().c_str(), saved));
  EXPECT_EQ(Text(ReadFileBytes(File())), "11025\n2\n0\n4\n3\n1\n1\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"sonigraf.ini"});

  Preferences read;
  EXPECT_EQ(ReadSettingsFile(File().c_str(), &read), 7);
  EXPECT_EQ(Of(read), Of(saved));

  // The text languages, when there are any, on the eighth line.
  ASSERT_TRUE(WriteSettingsFile(File().c_str(), saved, "deu+eng"));
  EXPECT_EQ(Text(ReadFileBytes(File())), "11025\n2\n0\n4\n3\n1\n1\ndeu+eng\n");
  std::string languages;
  // The languages are not counted: the result stays 7 with the eighth line read.
  EXPECT_EQ(ReadSettingsFile(File().c_str(), &read, &languages), 7);
  EXPECT_EQ(languages, "deu+eng");
}

TEST_F(SettingsFile, AFailedWriteLeavesTheOldFile) {
  const std::string old = "22050\n3\n0\n2\n";
  ASSERT_TRUE(WriteFileBytes(File(), std::vector<uint8_t>(old.begin(), old.end())));

  // Files may grow to 4 bytes only: the writes of the new file fail part-way. The process
  // is told by SIGXFSZ, which would end it.
  struct rlimit saved_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  struct rlimit small = saved_limit;
  // Only the soft limit is lowered, as a process may raise that again up to its hard limit without
  // privileges.
  small.rlim_cur = 4;
  // Ignored before the limit is set, so that a write past 4 bytes returns an error to the writer
  // and the test lives on to see it.
  const sighandler_t saved_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Kept in a variable and checked only after the limit and the handler are restored, since the
  // limit holds for every file the process writes, a test report included.
  const bool saved = WriteSettingsFile(File().c_str(), Preferences{});
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, saved_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(Text(ReadFileBytes(File())), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"sonigraf.ini"});
}

TEST_F(SettingsFile, FailsWhenTheFileCannotBeCreatedOrReplaced) {
  EXPECT_FALSE(WriteSettingsFile(dir_.File("no-such-folder/sonigraf.ini").c_str(), Preferences{}));

  // A folder where the file should be cannot be replaced by a file.
  std::filesystem::create_directory(File());
  // The temporary file can be created here, beside the folder, so it is the replacing that fails.
  // The check of the entries below shows that the temporary is removed on this path too.
  EXPECT_FALSE(WriteSettingsFile(File().c_str(), Preferences{}));
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(Entries(), std::vector<std::string>{"sonigraf.ini"});
}

TEST_F(SettingsFile, ALeftOverTemporaryIsReplaced) {
  // Must match the name the writer gives its temporary: the settings path, the process id and
  // ".tmp", such as sonigraf.ini.1234.tmp. With any other name the "x" file would stay behind and
  // the last check would fail.
  const std::string temporary = File() + "." + std::to_string(long(getpid())) + ".tmp";
  ASSERT_TRUE(WriteFileBytes(temporary, {'x'}));
  ASSERT_TRUE(WriteSettingsFile(File().c_str(), Preferences{}));
  EXPECT_EQ(Text(ReadFileBytes(File())), "44100\n0\n1\n1\n0\n0\n0\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"sonigraf.ini"});
}
