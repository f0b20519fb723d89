/*
 * Turns text into Braille cells by looking letters up in a table, with a capital sign put before
 * each capital.
 */
#include "viewer/braille.h"

namespace {

// Indexed by the letter's distance from a, so the order must stay alphabetical.
constexpr BrailleCell kLetters[26] = {
    BrailleDots({1}),
    BrailleDots({1, 2}),
    BrailleDots({1, 4}),
    BrailleDots({1, 4, 5}),
    BrailleDots({1, 5}),
    BrailleDots({1, 2, 4}),
    BrailleDots({1, 2, 4, 5}),
    BrailleDots({1, 2, 5}),
    BrailleDots({2, 4}),
    BrailleDots({2, 4, 5}),
    BrailleDots({1, 3}),
    BrailleDots({1, 2, 3}),
    BrailleDots({1, 3, 4}),
    BrailleDots({1, 3, 4, 5}),
    BrailleDots({1, 3, 5}),
    BrailleDots({1, 2, 3, 4}),
    BrailleDots({1, 2, 3, 4, 5}),
    BrailleDots({1, 2, 3, 5}),
    BrailleDots({2, 3, 4}),
    BrailleDots({2, 3, 4, 5}),
    BrailleDots({1, 3, 6}),
    BrailleDots({1, 2, 3, 6}),
    BrailleDots({2, 4, 5, 6}),
    BrailleDots({1, 3, 4, 6}),
    BrailleDots({1, 3, 4, 5, 6}),
    BrailleDots({1, 3, 5, 6}),
};

}  // namespace

BrailleCell BrailleLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return kLetters[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kLetters[letter - 'A'];
  return 0;
}

// Characters other than letters keep their place as blank cells: "Hi 5" gives the capital sign, h,
// i and two blanks.
std::vector<BrailleCell> BrailleText(std::string_view text) {
  std::vector<BrailleCell> cells;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') cells.push_back(kCapitalSign);
    cells.push_back(BrailleLetter(c));
  }
  return cells;
}
