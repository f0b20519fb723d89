// A page's own text, as a document holds it, laid out into lines and blocks; and the TSV the text
// tool prints for a page, whether its text was the document's or recognised.
//
// Words arrive in reading order (a PDF's text extraction gives each column's words before the
// next column's), each with its box in points from the page's top-left corner and the quarter
// turns its writing is turned by (0 across, left to right; 1 down; 2 upside down; 3 up). Along
// a word's writing, its start is its left edge (its top for 1, its right for 2, its bottom for
// 3), and across it its middle is the middle of its height (of its width for 1 and 3). A word
// starts a new line when it is the first, when it is turned otherwise than the word before it,
// when its middle across is not within that word's extent across, or when it starts before that
// word starts. A line starts a new block when it starts before the start across of the line
// before it (a new column), or beyond that line's far edge across by more than that line's height
// (a paragraph's gap). The text: each line's words, each joined to the next by a space when the
// document says a space follows it and by nothing otherwise, the line ending in "\n", and an
// empty line between blocks.
//
// Boxes go to pixels at `scale` pixels a point (dots per inch / 72): each edge scaled, the left
// and top rounded down, the right and bottom up (an edge within a millionth of a pixel of a
// pixel's edge taken as on it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/recognition.h"

// The text a document holds for a page: the words in reading order, a line at a time, each
// word's box in the pixels of the page's picture; and the whole text, each line ending in "\n",
// the words of a line joined as the document joins them (by a space, or by nothing where it
// writes one word in pieces), a blank line between blocks (paragraphs, columns).
struct PageText {
  std::string text;
  std::vector<TextLine> lines;
  std::vector<size_t> blocks;  // the index of each block's first line, in order
};

struct LaidWord {
  std::string text;                                 // UTF-8
  double left = 0, top = 0, width = 0, height = 0;  // points
  int quarter_turns = 0;
  bool space_after = false;
};

PageText LayOutPageText(const std::vector<LaidWord>& words, double scale);

// The rows of Tesseract's TSV (no heading) for a page of `width` x `height` pixels whose text is
// `text`, numbered page `page_number` (from 1): the page, then each block, its one paragraph,
// each line and each word, with their boxes (each the smallest around its words) and
// confidences (-1 but for words; the document's own words are certain, 100).
std::string PageTextTsv(const PageText& text, int page_number, int32_t width, int32_t height);

// Tesseract's TSV rows (no heading), `tsv`, with every row's page_num, its second column, made
// `page_number`.
std::string TsvOfPage(const std::string& tsv, int page_number);
