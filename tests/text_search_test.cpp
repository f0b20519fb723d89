// Finding words among the lines read from a picture, without a window: the folding of letter
// case and accents, the text looked for, and the word that holds it.
#include "viewer/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextSearch, FoldsCaseAndAccentsAway) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"OK Cancel", "ok cancel"},
      {"ÉCOLE élève", "ecole eleve"},
      {"Straße Ærø Œuvre Ĳssel Þing", "strasse aero oeuvre ijssel thing"},
      {"Łódź Ğüç İı Ŝŵ", "lodz guc ii sw"},
      {"e\xCC\x81te\xCC\x81", "ete"},  // decomposed: e and a combining acute accent
      {"3 × 4 ÷ 2", "3 × 4 ÷ 2"},
      {"ΩΜΈΓΑ Άλφα λόγος", "ωμεγα αλφα λογοσ"},
      {"ЁЛКА Привет", "елка привет"},
      {"\xEF\xAC\x81le \xEF\xAC\x82ow", "file flow"},  // the fi and fl ligatures
      {"don’t “quote” a–b—c", "don't \"quote\" a-b-c"},
      {"no\xC2\xA0"
       "break",
       "no break"},
      {"bad \xFF byte \xC3", "bad \xFF byte \xC3"},  // no UTF-8: kept as it is
      {"\xC0\xAF", "\xC0\xAF"},                      // an overlong form is no letter
  };
  for (const auto& c : cases) EXPECT_EQ(FoldForSearch(c.text), c.folded) << c.text;
}

TEST(TextSearch, TheKeyIsFoldedWithSingleSpaces) {
  EXPECT_EQ(SearchKey("  Save \t  AS\n"), "save as");
  EXPECT_EQ(SearchKey(" \t "), "");
  EXPECT_EQ(NotFoundText("  Sunday \n"), "Not found: Sunday.");
  EXPECT_EQ(WentRoundText(true), "Search went round to the top.");
  EXPECT_EQ(WentRoundText(false), "Search went round to the bottom.");
}

TEST(TextSearch, TheWordThatHoldsTheTextIsWhereItBegins) {
  TextLine line;
  for (const char* word : {"The", "Document", "has", "changes"}) line.words.push_back({word});
  const struct {
    const char* key;
    std::optional<size_t> word;
  } cases[] = {
      {"the", 0},
      {"changes", 3},
      {"ment has ch", 1},  // across words
      {"has changes", 2},
      {"s c", 2},
      {"hasc", std::nullopt},  // words apart
      {"cancel", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WordHolding(line, c.key), c.word) << c.key;
}

}  // namespace
