// Finding a word among the lines read from a picture, as a reader looks for it: letter case and
// accents do not count, nor how the spaces were typed.
//
// Both the text looked for and each word read are folded before they are compared
// (FoldForSearch): every letter to its lower case and its accents taken off, in UTF-8. What is
// folded:
//  - A to Z, and the letters of Latin-1 and Latin Extended-A (U+00C0 to U+017F), to their base
//    letter: "É" and "é" to "e", "Ł" to "l", "ı" to "i"; "Æ" "æ" to "ae", "Œ" "œ" to "oe",
//    "Ĳ" "ĳ" to "ij", "ß" to "ss", "Þ" "þ" to "th". × and ÷ stay.
//  - Combining accents (U+0300 to U+036F), as a decomposed "e" and acute accent, are left out.
//  - Greek and Cyrillic capitals to small letters, Greek letters with tonos or dialytika to the
//    plain letter, final sigma to sigma, and Cyrillic "ё" to "е".
//  - The ligatures Tesseract sometimes reads (U+FB00 to U+FB06: ff, fi, fl, ffi, ffl, st) to
//    their letters; curly quotes (U+2018, U+2019, U+201C, U+201D) to ' and "; en and em
//    dashes (U+2013, U+2014) to -; a no-break space (U+00A0) to a space.
// Anything else stays as it is, and so does a byte that is no part of valid UTF-8.
//
// A line holds the text when the text, folded, with its white space made single spaces and
// none at its ends, occurs in the line's folded words joined by single spaces. The word that
// holds it is the one where its first occurrence begins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/recognition.h"

// `text` folded as above.
std::string FoldForSearch(std::string_view text);

// The text looked for, as it is compared: folded, its runs of white space made one space, and
// none at either end. Empty when `typed` holds nothing but white space.
std::string SearchKey(std::string_view typed);

// The index of the word of `line` that holds `key` (a SearchKey), or nothing when the line does
// not hold it.
std::optional<size_t> WordHolding(const TextLine& line, std::string_view key);

// Said before the line found after going round: "Search went round to the top." looking
// forward, "Search went round to the bottom." looking back.
std::string WentRoundText(bool forward);
// "Not found: TEXT.", the text as typed, without white space at its ends.
std::string NotFoundText(std::string_view typed);
