// Reading the text of documents with sonigraf-text: a PDF made as text gives its own text,
// exactly; a scanned page in a PDF is recognised as `pdftoppm -r 300` and the `tesseract`
// command read it; every page, or those asked for, each followed by a form feed, and the TSV
// numbering its pages. And text read in the language asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/shell.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "text/languages.h"
#include "text/recognition.h"

namespace {

// A letter written as text, in DejaVu Sans, with German letters.
TextPicture WrittenLetter() {
  TextPicture page{2550, 3300, 0xFFFFFF, false, {}};
  page.blocks.push_back({300,
                         300,
                         50,
                         {"Dear Mrs Fletcher,", "the parcel left Straße 12 on Friday.",
                          "It holds four books and a map."}});
  return page;
}

// A scanned page: a picture of a few lines of type.
TextPicture ScannedNotice() {
  TextPicture page{2000, 700, 0xFFFFFF, false, {}};
  page.blocks.push_back({150,
                         150,
                         60,
                         {"Water the tomatoes every morning", "Plant the onions in the north bed",
                          "Mend the fence beside the apple tree"}});
  return page;
}

class TextDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    scan_ = DrawTextPicture(ScannedNotice());
    const TextPicture letter = WrittenLetter();
    pdf_ = dir_.File("two.pdf");
    ASSERT_TRUE(WriteFileBytes(pdf_, WriteQtPdf({{&letter, nullptr}, {nullptr, scan_.get()}})));
  }

  Ran Text(const std::string& args) {
    return Shell(dir_, std::string(SONIGRAF_TEXT) + " " + args + " " + Quoted(pdf_));
  }

  TempDir dir_;
  ImagePtr scan_;
  std::string pdf_;
};

}  // namespace

// Every page's text, each followed by a form feed: the first page's own text, line for line as
// it was written; the second, a scan, recognised as the `tesseract` command recognises the page
// `pdftoppm` draws at 300 dots per inch. --pages reads some of them.
TEST_F(TextDocuments, ReadsEveryPageOfAPdf) {
  const std::string written =
      "Dear Mrs Fletcher,\nthe parcel left Straße 12 on Friday.\n"
      "It holds four books and a map.\n";
  const Ran drawn = Shell(
      dir_, "pdftoppm -r 300 -f 2 -l 2 -png " + Quoted(pdf_) + " " + Quoted(dir_.File("page")));
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  Ran recognised = Shell(dir_, "tesseract " + Quoted(dir_.File("page-2.png")) + " -");
  ASSERT_EQ(recognised.status, 0) << recognised.err;
  if (!recognised.out.empty() && recognised.out.back() == '\f') recognised.out.pop_back();
  EXPECT_TRUE(WordsMissing(ScannedNotice().Words(), WordsOf(recognised.out)).empty())
      << recognised.out;

  const Ran all = Text("");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, written + "\f" + recognised.out + "\f");

  const struct {
    const char* pages;
    std::string out;
  } cases[] = {
      {"1", written + "\f"},
      {"2", recognised.out + "\f"},
      {"2-", recognised.out + "\f"},
      {"2,1", recognised.out + "\f" + written + "\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    const Ran some = Text(std::string("--pages ") + c.pages);
    EXPECT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(some.out, c.out);
  }
  const Ran beyond = Text("--pages 2-3");
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, "sonigraf-text: --pages 2-3: " + pdf_ + " has 2 pages\n");
}

// The TSV: one heading, then each page's rows, numbered in its page_num column; the first
// page's words its own, certain, the second's recognised.
TEST_F(TextDocuments, NumbersThePagesInTheTsv) {
  const Ran tsv = Text("--tsv");
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  std::vector<std::string> rows;
  for (size_t start = 0; start < tsv.out.size();) {
    const size_t end = tsv.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    rows.push_back(tsv.out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0] + "\n", kTsvHeading);
  EXPECT_EQ(rows[1].rfind("1\t1\t0\t0\t0\t0\t0\t0\t2550\t3300\t-1\t", 0), 0u) << rows[1];
  std::vector<std::string> first_words;
  int pages_seen = 0;
  for (size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> columns;
    for (size_t start = 0;;) {
      const size_t tab = rows[i].find('\t', start);
      columns.push_back(rows[i].substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    ASSERT_EQ(columns.size(), 12u) << rows[i];
    if (columns[0] == "1") ++pages_seen;
    EXPECT_EQ(columns[1], std::to_string(pages_seen)) << rows[i];
    if (columns[0] == "5" && pages_seen == 1) {
      EXPECT_EQ(columns[10], "100");
      first_words.push_back(columns[11]);
    }
  }
  EXPECT_EQ(pages_seen, 2);
  EXPECT_EQ(first_words, (std::vector<std::string>{"Dear", "Mrs", "Fletcher,", "the", "parcel",
                                                   "left", "Straße", "12", "on", "Friday.", "It",
                                                   "holds", "four", "books", "and", "a", "map."}));
}

// A German notice read in German gets its ß, ä, ö and ü right, word for word; read in English
// alone, some of those words come out wrong. Several languages are read together.
TEST(TextLanguages, AGermanPageIsReadRightInGerman) {
  TempDir dir;
  TextPicture notice{1400, 420, 0xFFFFFF, false, {}};
  notice.blocks.push_back({40,
                           40,
                           44,
                           {"Öffnungszeiten der Bäckerei", "Größere Brötchen für Frühstück",
                            "Straße gesperrt wegen Bauarbeiten", "Grüße aus Köln"}});
  const std::string path = dir.File("notice.png");
  ASSERT_TRUE(WriteFileBytes(path, EncodePng(*DrawTextPicture(notice))));
  const std::vector<std::string> german = {"Öffnungszeiten", "Bäckerei", "Größere",
                                           "Brötchen",       "für",      "Frühstück",
                                           "Straße",         "Grüße",    "Köln"};
  // The words of `text` between spaces and line breaks.
  const auto words = [](const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (const char c : text + " ") {
      if (c == ' ' || c == '\n') {
        if (!word.empty()) found.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return found;
  };
  const Ran in_german = Shell(dir, std::string(SONIGRAF_TEXT) + " --lang deu " + Quoted(path));
  ASSERT_EQ(in_german.status, 0) << in_german.err;
  EXPECT_EQ(WordsMissing(german, words(in_german.out)), std::vector<std::string>{})
      << in_german.out;
  const Ran in_english = Shell(dir, std::string(SONIGRAF_TEXT) + " --lang eng " + Quoted(path));
  ASSERT_EQ(in_english.status, 0) << in_english.err;
  EXPECT_GE(WordsMissing(german, words(in_english.out)).size(), 3u) << in_english.out;
  const Ran together = Shell(dir, std::string(SONIGRAF_TEXT) + " --lang deu+eng " + Quoted(path));
  ASSERT_EQ(together.status, 0) << together.err;
  EXPECT_EQ(WordsMissing(german, words(together.out)), std::vector<std::string>{}) << together.out;

  // Without --lang, the locale's language with English: German in a German locale.
  const std::string locale = "env -u LC_ALL -u LC_MESSAGES ";
  const Ran in_german_locale =
      Shell(dir, locale + "LANG=de_DE.UTF-8 " + std::string(SONIGRAF_TEXT) + " " + Quoted(path));
  ASSERT_EQ(in_german_locale.status, 0) << in_german_locale.err;
  EXPECT_EQ(in_german_locale.out, together.out);
  const Ran in_c_locale =
      Shell(dir, locale + "LANG=C.UTF-8 " + std::string(SONIGRAF_TEXT) + " " + Quoted(path));
  ASSERT_EQ(in_c_locale.status, 0) << in_c_locale.err;
  EXPECT_EQ(in_c_locale.out, in_english.out);
}

TEST(TextLanguages, TheDefaultFollowsTheLocaleWhenItsDataIsInstalled) {
  const std::vector<std::string> installed = {"eng", "deu", "chi_tra", "por"};
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "deu+eng"},
      {nullptr, nullptr, "de_AT", "deu+eng"},
      {nullptr, nullptr, "pt_BR.UTF-8", "por+eng"},
      {nullptr, nullptr, "zh_TW.UTF-8", "chi_tra+eng"},
      {nullptr, nullptr, "zh_CN.UTF-8", "eng"},  // simplified Chinese is not installed
      {nullptr, nullptr, "fr_FR.UTF-8", "eng"},  // nor French
      {nullptr, nullptr, "en_GB.UTF-8", "eng"},
      {nullptr, nullptr, "C.UTF-8", "eng"},
      {nullptr, nullptr, "POSIX", "eng"},
      {nullptr, nullptr, nullptr, "eng"},
      // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "deu+eng"},
      {nullptr, "de_CH.UTF-8", "en_US.UTF-8", "deu+eng"},
      {"", "", "de_DE.UTF-8", "deu+eng"},
      {"C", nullptr, "de_DE.UTF-8", "eng"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleTextLanguages(c.lc_all, c.lc_messages, c.lang, installed), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(TextLanguages, NamesAndWhatIsStillInstalled) {
  EXPECT_EQ(TextLanguageName("deu"), "Deutsch (German)");
  EXPECT_EQ(TextLanguageName("spa"), "Español (Spanish)");
  EXPECT_EQ(TextLanguageName("eng"), "English");
  EXPECT_EQ(TextLanguageName("script/Latin"), "script/Latin");

  const std::vector<std::string> installed = {"eng", "deu", "fra"};
  EXPECT_EQ(InstalledOnly("deu+eng", installed), "deu+eng");
  EXPECT_EQ(InstalledOnly("spa+fra+eng", installed), "fra+eng");
  EXPECT_EQ(InstalledOnly("deu+deu+eng", installed), "deu+eng");
  EXPECT_EQ(InstalledOnly("spa+ita", installed), "");
  EXPECT_EQ(InstalledOnly("", installed), "");

  // This machine's data: English, and German for these tests, but never Tesseract's
  // orientation data, which is no language.
  const std::vector<std::string> here = InstalledTextLanguages();
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.front(), "eng");
  EXPECT_NE(std::find(here.begin(), here.end(), "deu"), here.end());
  EXPECT_EQ(std::find(here.begin(), here.end(), "osd"), here.end());
}
