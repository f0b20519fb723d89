/*
 * Folds text to a plain lower-case form, so that a search passes over case, accents and
 * typographic variants, and finds the word where a match begins. FoldForSearch decodes one code
 * point at a time and appends its folded form. SearchKey folds what was typed and evens out its
 * white space; WordHolding folds a line's words the same way, so it needs a key made by SearchKey.
 */
#include "viewer/text_search.h"

#include <cstdint>

namespace {

// U+00C0 to U+017F: each letter's base letter in lower case; '*' where it folds to two letters
// (TwoLetters), '=' where the character is no letter and stays.
constexpr char kLatin[] =
    "aaaaaa*ceeeeiiiidnooooo=ouuuuy**aaaaaa*ceeeeiiiidnooooo=ouuuuy*y"
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllll"
    "lllnnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// 192 code points and the terminating zero make 193. A letter too few or too many would shift the
// ones after it: U+00C9 must find its 'e' at index 9.
static_assert(sizeof kLatin == 0x180 - 0xC0 + 1, "one letter a code point");

// Reached only for code points marked '*' in kLatin; a newly marked one needs its own case here,
// or it would fold to "oe".
const char* TwoLetters(uint32_t c) {
  switch (c) {
    case 0xC6:
    case 0xE6:
      return "ae";
    case 0xDE:
    case 0xFE:
      return "th";
    case 0xDF:
      return "ss";
    case 0x132:
    case 0x133:
      return "ij";
    default:  // U+0152, U+0153
      return "oe";
  }
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    // U+03B1 becomes CE B1: the upper bits, 0x0E, go into the first byte and the lower six, 0x31,
    // into the second.
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The code point that starts at text[at], and how many bytes it takes; nothing for a byte
// that begins no valid UTF-8 sequence.
std::optional<uint32_t> Decode(std::string_view text, size_t at, size_t& length) {
  // Read as unsigned, since where char is signed a byte from 0x80 up would be negative and pass
  // for ASCII.
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const uint8_t first = byte(at);
  // Stays 1 on every failure, so the caller steps over just the bad byte and tries again at the
  // next.
  length = 1;
  if (first < 0x80) return first;
  uint32_t c;
  size_t more;
  if ((first & 0xE0) == 0xC0) {
    c = first & 0x1F, more = 1;
  } else if ((first & 0xF0) == 0xE0) {
    c = first & 0x0F, more = 2;
  } else if ((first & 0xF8) == 0xF0) {
    c = first & 0x07, more = 3;
  } else {
    return std::nullopt;
  }
  for (size_t i = 1; i <= more; ++i) {
    // The bounds test comes first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms and surrogates are no valid UTF-8.
  static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Indexed by the number of continuation bytes: C0 80 decodes to 0, below the 0x80 that one such
  // byte requires, and is refused.
  if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  length = more + 1;
  return c;
}

// Appends the folded form of code point `c`.
void AppendFolded(std::string& out, uint32_t c) {
  if (c >= 'A' && c <= 'Z') return void(out += char(c - 'A' + 'a'));
  if (c < 0x80) return void(out += char(c));
  if (c == 0xA0) return void(out += ' ');
  if (c >= 0xC0 && c < 0x180) {
    const char base = kLatin[c - 0xC0];
    if (base == '*') return void(out += TwoLetters(c));
    if (base != '=') return void(out += base);
    return AppendUtf8(out, c);
  }
  // Dropped, so 'e' followed by U+0301 folds to the same "e" as the single character U+00E9.
  if (c >= 0x300 && c <= 0x36F) return;  // a combining accent
  // Greek: the letters with tonos or dialytika, then capitals and final sigma.
  switch (c) {
    case 0x386:
    case 0x3AC:
      return AppendUtf8(out, 0x3B1);
    case 0x388:
    case 0x3AD:
      return AppendUtf8(out, 0x3B5);
    case 0x389:
    case 0x3AE:
      return AppendUtf8(out, 0x3B7);
    case 0x38A:
    case 0x3AA:
    case 0x3AF:
    case 0x3CA:
    case 0x390:
      return AppendUtf8(out, 0x3B9);
    case 0x38C:
    case 0x3CC:
      return AppendUtf8(out, 0x3BF);
    case 0x38E:
    case 0x3AB:
    case 0x3CD:
    case 0x3CB:
    case 0x3B0:
      return AppendUtf8(out, 0x3C5);
    case 0x38F:
    case 0x3CE:
      return AppendUtf8(out, 0x3C9);
    case 0x3C2:
      return AppendUtf8(out, 0x3C3);
    case 0x401:
    case 0x451:
      return AppendUtf8(out, 0x435);
    case 0x2018:
    case 0x2019:
      return void(out += '\'');
    case 0x201C:
    case 0x201D:
      return void(out += '"');
    case 0x2013:
    case 0x2014:
      return void(out += '-');
    case 0xFB00:
      return void(out += "ff");
    case 0xFB01:
      return void(out += "fi");
    case 0xFB02:
      return void(out += "fl");
    case 0xFB03:
      return void(out += "ffi");
    case 0xFB04:
      return void(out += "ffl");
    case 0xFB05:
    case 0xFB06:
      return void(out += "st");
  }
  // Capitals lie a fixed distance below their small letters: 0x391 + 0x20 = 0x3B1, and for
  // Cyrillic 0x410 + 0x20 = 0x430 but 0x402 + 0x50 = 0x452. Exceptions such as 0x401 have already
  // returned from the switch.
  if (c >= 0x391 && c <= 0x3A9) return AppendUtf8(out, c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return AppendUtf8(out, c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return AppendUtf8(out, c + 0x50);
  AppendUtf8(out, c);
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    const std::optional<uint32_t> c = Decode(text, at, length);
    if (c) {
      AppendFolded(folded, *c);
    } else {
      // An invalid byte is kept as it is, so the same bytes in key and text still match.
      folded += text[at];
    }
    at += length;
  }
  return folded;
}

std::string SearchKey(std::string_view typed) {
  const std::string folded = FoldForSearch(typed);
  std::string key;
  bool space = false;
  for (const char c : folded) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      // Only noted here and written before the next other character, so runs shrink to one space
      // and none leads or trails: "  Foo \t Bar " gives "foo bar".
      space = !key.empty();
      continue;
    }
    if (space) key += ' ';
    space = false;
    key += c;
  }
  return key;
}

std::optional<size_t> WordHolding(const TextLine& line, std::string_view key) {
  // find would report an empty key at 0, a match in any line.
  if (key.empty()) return std::nullopt;
  std::string joined;
  std::vector<size_t> ends;  // where each word's folded form ends in `joined`
  for (const TextWord& word : line.words) {
    if (!joined.empty()) joined += ' ';
    joined += FoldForSearch(word.text);
    ends.push_back(joined.size());
  }
  // The words are joined so that a key may span them: in "hello world", with ends 5 and 11, "lo
  // wo" is found at 3, below 5, which gives word 0.
  const size_t at = joined.find(key);
  if (at == std::string::npos) return std::nullopt;
  for (size_t word = 0; word < ends.size(); ++word) {
    if (at < ends[word]) return word;
  }
  return std::nullopt;
}

std::string WentRoundText(bool forward) {
  return forward ? "Search went round to the top." : "Search went round to the bottom.";
}

std::string NotFoundText(std::string_view typed) {
  // Trims only the ends, '\t' to '\r' covering the other white space; case and accents stay as
  // typed, unlike in SearchKey.
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!typed.empty() && space(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && space(typed.back())) typed.remove_suffix(1);
  return "Not found: " + std::string(typed) + ".";
}
