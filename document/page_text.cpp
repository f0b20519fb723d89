/*
 * Turns the loose words of a page into lines and blocks, and writes them as TSV rows.
 * LayOutPageText makes one pass over the words: ExtentOf puts each box in its writing's own
 * directions, so one set of comparisons serves all four turns, and InPixels stores it in pixels.
 * PageTextTsv then walks the blocks and their lines, building the larger boxes from the words'
 * boxes. TsvOfPage works on finished rows alone, changing their page number.
 */
#include "document/page_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A word's extent along its writing (from its start) and across it, in points, measured so that
// both grow in the writing's own directions.
struct Extent {
  double start = 0, end = 0;  // along
  double near = 0, far = 0;   // across: the side the lines begin from, and the other
};

// Edges that the writing runs against are negated and swapped, so start and near stay the smaller
// values. An upside-down word with left 100 and width 40 gets start -140 and end -100.
Extent ExtentOf(const LaidWord& word) {
  const double left = word.left, right = word.left + word.width;
  const double top = word.top, bottom = word.top + word.height;
  // The second modulo brings negative turns into 0 to 3: -1 becomes 3.
  switch (((word.quarter_turns % 4) + 4) % 4) {
    case 1:  // down the page, lines following each other leftwards
      return {top, bottom, -right, -left};
    case 2:  // upside down
      return {-right, -left, -bottom, -top};
    case 3:  // up the page, lines following each other rightwards
      return {-bottom, -top, left, right};
    default:
      return {left, right, top, bottom};
  }
}

TextWord InPixels(const LaidWord& word, double scale) {
  // An edge within a millionth of a pixel of a pixel's edge is on it.
  const auto down = [scale](double points) { return int32_t(std::floor(points * scale + 1e-6)); };
  // Without the subtraction, a product of 30.0000000001 would round up to 31.
  const auto up = [scale](double points) { return int32_t(std::ceil(points * scale - 1e-6)); };
  const int32_t left = down(word.left), top = down(word.top);
  const int32_t right = up(word.left + word.width), bottom = up(word.top + word.height);
  return {word.text, left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// The smallest box around some words (left, top, width, height).
struct Box {
  // The edges start inverted so that the first Add sets all four. Row must not get a box nothing
  // was added to: right - left would overflow.
  int32_t left = std::numeric_limits<int32_t>::max(), top = std::numeric_limits<int32_t>::max();
  int32_t right = std::numeric_limits<int32_t>::min(), bottom = std::numeric_limits<int32_t>::min();
  void Add(const TextWord& word) {
    left = std::min(left, word.left);
    top = std::min(top, word.top);
    right = std::max(right, word.left + word.width);
    bottom = std::max(bottom, word.top + word.height);
  }
  void Add(const Box& box) {
    left = std::min(left, box.left);
    top = std::min(top, box.top);
    right = std::max(right, box.right);
    bottom = std::max(bottom, box.bottom);
  }
};

Box BoxOf(const TextLine& line) {
  Box box;
  for (const TextWord& word : line.words) box.Add(word);
  return box;
}

std::string Row(int level, int page, int block, int paragraph, int line, int word, const Box& box,
                const std::string& confidence, const std::string& text) {
  return std::to_string(level) + '\t' + std::to_string(page) + '\t' + std::to_string(block) + '\t' +
         std::to_string(paragraph) + '\t' + std::to_string(line) + '\t' + std::to_string(word) +
         '\t' + std::to_string(box.left) + '\t' + std::to_string(box.top) + '\t' +
         std::to_string(box.right - box.left) + '\t' + std::to_string(box.bottom - box.top) + '\t' +
         confidence + '\t' + text + '\n';
}

}  // namespace

PageText LayOutPageText(const std::vector<LaidWord>& words, double scale) {
  PageText page;
  const LaidWord* previous = nullptr;
  Extent previous_extent;
  // The line being filled: where it starts along and across, and its height across.
  Extent line;
  bool space_before = false;
  for (const LaidWord& word : words) {
    if (word.text.empty()) continue;
    const Extent extent = ExtentOf(word);
    const double middle = (extent.near + extent.far) / 2;
    // The turns are compared before the extents, since extents of different turns measure
    // different directions. After a word from 100 to 112 across, a middle of 106 stays on the line
    // and 115 leaves it.
    const bool new_line = previous == nullptr || word.quarter_turns != previous->quarter_turns ||
                          middle < previous_extent.near || middle > previous_extent.far ||
                          extent.start < previous_extent.start;
    if (new_line) {
      // Here `line` still describes the line just finished. If that spans 100 to 112, a new line
      // at 124 stays in the block, and one at 125 starts another.
      const bool new_block = previous == nullptr || word.quarter_turns != previous->quarter_turns ||
                             extent.near < line.near ||
                             extent.near > line.far + (line.far - line.near);
      if (new_block) {
        if (previous != nullptr) page.text += '\n';
        // Pushed before the line is added, so the count of lines is the new line's index.
        page.blocks.push_back(page.lines.size());
      }
      if (previous != nullptr) page.text += '\n';
      page.lines.emplace_back();
      line = extent;
    } else {
      if (space_before) page.text += ' ';
      // The line grows to its tallest word, and the paragraph gap is judged by that height.
      line.near = std::min(line.near, extent.near);
      line.far = std::max(line.far, extent.far);
    }
    page.text += word.text;
    page.lines.back().words.push_back(InPixels(word, scale));
    space_before = word.space_after;
    previous = &word;
    previous_extent = extent;
  }
  if (previous != nullptr) page.text += '\n';
  return page;
}

std::string PageTextTsv(const PageText& text, int page_number, int32_t width, int32_t height) {
  Box page;
  page.left = page.top = 0;
  page.right = width;
  page.bottom = height;
  std::string tsv = Row(1, page_number, 0, 0, 0, 0, page, "-1", "");
  for (size_t b = 0; b < text.blocks.size(); ++b) {
    const size_t first = text.blocks[b];
    // A block ends where the next begins, the last one at the end of the lines.
    const size_t end = b + 1 < text.blocks.size() ? text.blocks[b + 1] : text.lines.size();
    Box block;
    for (size_t l = first; l < end; ++l) block.Add(BoxOf(text.lines[l]));
    const int block_number = int(b) + 1;
    tsv += Row(2, page_number, block_number, 0, 0, 0, block, "-1", "");
    tsv += Row(3, page_number, block_number, 1, 0, 0, block, "-1", "");
    for (size_t l = first; l < end; ++l) {
      const TextLine& line = text.lines[l];
      // Line numbers restart at 1 in each block.
      const int line_number = int(l - first) + 1;
      tsv += Row(4, page_number, block_number, 1, line_number, 0, BoxOf(line), "-1", "");
      for (size_t w = 0; w < line.words.size(); ++w) {
        Box box;
        box.Add(line.words[w]);
        tsv += Row(5, page_number, block_number, 1, line_number, int(w) + 1, box, "100",
                   line.words[w].text);
      }
    }
  }
  return tsv;
}

std::string TsvOfPage(const std::string& tsv, int page_number) {
  std::string out;
  const std::string number = std::to_string(page_number);
  size_t start = 0;
  while (start < tsv.size()) {
    size_t end = tsv.find('\n', start);
    end = end == std::string::npos ? tsv.size() : end + 1;
    const size_t first_tab = tsv.find('\t', start);
    // The search for a tab can run into a later row, so both results are checked against `end`. A
    // row with fewer than two tabs is copied unchanged.
    const size_t second_tab = first_tab < end ? tsv.find('\t', first_tab + 1) : std::string::npos;
    if (second_tab < end) {
      out.append(tsv, start, first_tab + 1 - start);
      out += number;
      // Copies from the second tab through the newline, so only the number between the tabs
      // changes.
      out.append(tsv, second_tab, end - second_tab);
    } else {
      out.append(tsv, start, end - start);
    }
    start = end;
  }
  return out;
}
