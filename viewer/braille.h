// Six-dot Braille, for the banner that spells the program's name.
//
// A cell has two columns of three dots: dots 1, 2, 3 down the left column and 4, 5, 6 down
// the right. A cell is stored as a bit set, dot n in bit n - 1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

using BrailleCell = uint8_t;

// Dot 6 alone: the next letter is a capital.
constexpr BrailleCell kCapitalSign = 1 << 5;

// The cell with exactly the given dots (1 to 6).
constexpr BrailleCell BrailleDots(std::initializer_list<int> dots) {
  BrailleCell cell = 0;
  for (int dot : dots) cell = BrailleCell(cell | 1 << (dot - 1));
  return cell;
}

constexpr bool DotRaised(BrailleCell cell, int dot) {
  return (cell >> (dot - 1)) & 1;
}

// The cell of a letter a-z, either case; 0 (a blank cell) for anything else.
BrailleCell BrailleLetter(char letter);

// `text` cell by cell, with the capital sign before each capital letter.
std::vector<BrailleCell> BrailleText(std::string_view text);
