/*
 * Turns the labels found in a picture into words, plain text and tab-separated rows. ReadLabels
 * draws one label's copy at a time as an enlarged, bordered picture, has Tesseract recognise it,
 * and maps the word boxes back through the same factor and border. Doubtful words are dropped
 * while their boxes still match the picture's letter boxes; the page turn is applied after that.
 * The lines kept are gathered into blocks by the rows and places of their labels. The result is
 * written at the end, so a run that fails or is stopped leaves it untouched.
 */
#include "text/label_reading.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// A label's copy as an 8-bit Leptonica picture, enlarged by `factor` and bordered in white.
PixPtr ReadingPicture(const LabelCopy& copy, double factor) {
  // Leptonica pads a row to whole 32-bit words while the copy's rows are packed, so the two have
  // separate strides: a row 5 pixels wide takes 8 bytes here and 5 there. SET_DATA_BYTE also sees
  // to the byte order within a word.
  PixPtr grey(pixCreate(copy.box.width, copy.box.height, 8));
  if (!grey) return nullptr;
  const size_t words_per_line = size_t(pixGetWpl(grey.get()));
  for (int32_t y = 0; y < copy.box.height; ++y) {
    uint32_t* line = pixGetData(grey.get()) + size_t(y) * words_per_line;
    const uint8_t* from = copy.grey.data() + size_t(y) * size_t(copy.box.width);
    for (int32_t x = 0; x < copy.box.width; ++x) SET_DATA_BYTE(line, x, from[x]);
  }
  if (factor > 1.0) {
    grey.reset(pixScaleGrayLI(grey.get(), float(factor), float(factor)));
    if (!grey) return nullptr;
  }
  return PixPtr(pixAddBorder(grey.get(), kReadBorder, 255));
}

struct ReadWord {
  TextWord word;
  float confidence = 0.0f;
};

// The words Tesseract read in a label's copy, their boxes in the picture (before any turn).
std::vector<ReadWord> WordsRead(tesseract::TessBaseAPI& api, const LabelCopy& copy, double factor,
                                int32_t scaled_width, int32_t scaled_height) {
  std::vector<ReadWord> words;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return words;
  do {
    // In a do loop, continue still runs the condition below, so an empty word is passed over and
    // the iterator moves on.
    if (it->Empty(tesseract::RIL_WORD)) continue;
    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    if (text == nullptr) continue;
    int left = 0, top = 0, right = 0, bottom = 0;
    it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
    // Takes an edge back to the copy's pixels: border off, held within the scaled copy, then
    // divided. With factor 2, a left edge of 33 gives 10.5 and so 10, a right edge of 45 gives
    // 16.5 and so 17. The 1e-6 keeps rounding error in the division from pushing a whole value to
    // the next pixel.
    const auto back = [&](int v, int32_t size, bool up) {
      const double at = std::clamp(double(v - kReadBorder), 0.0, double(size)) / factor;
      return int32_t(up ? std::ceil(at - 1e-6) : std::floor(at + 1e-6));
    };
    const int32_t l = back(left, scaled_width, false), t = back(top, scaled_height, false);
    // Scaling gives a whole number of pixels, so the ceiling may pass the copy's edge: 10 pixels
    // enlarged by 16/9 to 18 come back as 10.125, then 11, and are cut to 10.
    const int32_t r = std::min(back(right, scaled_width, true), copy.box.width);
    const int32_t b = std::min(back(bottom, scaled_height, true), copy.box.height);
    ReadWord word;
    word.word = {text.get(), copy.box.left + l, copy.box.top + t, std::max(0, r - l),
                 std::max(0, b - t)};
    word.confidence = it->Confidence(tesseract::RIL_WORD);
    words.push_back(std::move(word));
  } while (it->Next(tesseract::RIL_WORD));
  return words;
}

// How many of `letters` have their centre within `word`'s box.
int ShapesUnder(const TextWord& word, const std::vector<PixelBox>& letters) {
  return int(std::count_if(letters.begin(), letters.end(), [&](const PixelBox& b) {
    const int32_t x = b.left + b.width / 2, y = b.top + b.height / 2;
    return x >= word.left && x < word.left + word.width && y >= word.top &&
           y < word.top + word.height;
  }));
}

// True when a label whose words kept are `words` is a sign drawn on the screen rather than
// text: unframed, and nothing but lone letters (a window's close box "x", its maximise box
// "o", its shade "A").
bool IsSign(const Label& label, const std::vector<ReadWord>& words) {
  // all_of is true of an empty list, so ReadLabels asks first whether there are words. The size is
  // in bytes, so a letter of several UTF-8 bytes is no lone letter here.
  return !label.framed && std::all_of(words.begin(), words.end(), [](const ReadWord& w) {
    return w.word.text.size() == 1 && std::isalpha(static_cast<unsigned char>(w.word.text[0]));
  });
}

std::string BoxColumns(const PixelBox& box) {
  return std::to_string(box.left) + "\t" + std::to_string(box.top) + "\t" +
         std::to_string(box.width) + "\t" + std::to_string(box.height);
}

// Needs at least one word, as the starting extremes would otherwise be subtracted from each other;
// ReadLabels makes a line only when words are kept.
PixelBox Around(const std::vector<TextWord>& words) {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const TextWord& w : words) {
    left = std::min(left, w.left);
    top = std::min(top, w.top);
    right = std::max(right, w.left + w.width);
    bottom = std::max(bottom, w.top + w.height);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

double ReadingEnlargement(double type_height) {
  if (type_height <= 0.0) return 1.0;
  // Type 9 pixels high gives 16 / 9, about 1.78; type of 3 gives 5.33, held to 4; type of 20 gives
  // 0.8, raised to 1 because copies are not shrunk.
  return std::clamp(kReadTypeHeight / type_height, 1.0, kMostEnlargement);
}

bool HoldsLetterOrDigit(const std::string& word) {
  for (size_t i = 0; i < word.size();) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) return true;
      ++i;
      continue;
    }
    // A code point of two to four bytes.
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The lead byte's low bits, then six from each byte after it: C3 A9 gives 3 << 6 | 0x29 =
    // U+00E9, a letter, and C2 A9 gives U+00A9, a symbol. A sequence cut short by the end of the
    // string is judged on the bytes it has.
    uint32_t point = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (int k = 1; k < length && i + size_t(k) < word.size(); ++k) {
      point = point << 6 | (static_cast<unsigned char>(word[i + size_t(k)]) & 0x3F);
    }
    i += size_t(length);
    const bool symbol = point < 0xC0 || point == 0xD7 || point == 0xF7 ||
                        (point >= 0x2000 && point <= 0x2BFF) ||
                        (point >= 0xE000 && point <= 0xF8FF);
    if (!symbol) return true;
  }
  return false;
}

bool ReadLabels(tesseract::TessBaseAPI& api, const PictureLabels& labels, int32_t width,
                int32_t height, const PageTurn* turn, tesseract::ETEXT_DESC* monitor,
                const std::function<bool(size_t)>& labels_done, LabelText* read) {
  const double factor = ReadingEnlargement(labels.type_height());
  const double h = labels.type_height();
  struct Line {
    std::vector<TextWord> words;
    std::vector<float> confidences;
    size_t label;
  };
  std::vector<Line> lines;
  for (size_t i = 0; i < labels.labels().size(); ++i) {
    if (labels.labels()[i].spaced && !labels.labels()[i].framed) {
      if (!labels_done(i + 1)) return false;
      continue;  // a row of signs
    }
    const LabelCopy copy = labels.Copy(i);
    PixPtr picture = ReadingPicture(copy, factor);
    if (!picture) return false;
    api.SetImage(picture.get());
    api.SetSourceResolution(kReadResolution);
    if (api.Recognize(monitor) < 0) return false;
    const int32_t scaled_width = pixGetWidth(picture.get()) - 2 * kReadBorder;
    const int32_t scaled_height = pixGetHeight(picture.get()) - 2 * kReadBorder;
    std::vector<ReadWord> words = WordsRead(api, copy, factor, scaled_width, scaled_height);
    const std::vector<PixelBox> letters = labels.LetterBoxes(i);
    // With two letters beneath it, a word of confidence 60 stays; over a single letter it goes, as
    // 60 is under 80. The shapes are compared in the unturned picture, so this must come before
    // turn->ToPicture.
    words.erase(std::remove_if(words.begin(), words.end(),
                               [&](const ReadWord& w) {
                                 return !HoldsLetterOrDigit(w.word.text) ||
                                        w.confidence < kLeastWordConfidence ||
                                        (w.confidence < kLeastSignConfidence &&
                                         ShapesUnder(w.word, letters) <= 1);
                               }),
                words.end());
    if (!words.empty() && !IsSign(labels.labels()[i], words)) {
      Line line;
      line.label = i;
      for (ReadWord& w : words) {
        PixelBox box{w.word.left, w.word.top, w.word.width, w.word.height};
        if (turn != nullptr) box = turn->ToPicture(box);
        line.words.push_back({std::move(w.word.text), box.left, box.top, box.width, box.height});
        line.confidences.push_back(w.confidence);
      }
      lines.push_back(std::move(line));
    }
    if (!labels_done(i + 1)) return false;
  }

  // Blocks: a paragraph's next line continues it; every other label starts a block.
  const std::vector<Label>& all = labels.labels();
  // Looking at the two neighbours is enough because labels are stored row by row. Labels dropped
  // in reading count too, so an unread sign beside a line keeps it from joining a paragraph.
  const auto alone_on_row = [&](size_t l) {
    return (l == 0 || all[l - 1].row != all[l].row) &&
           (l + 1 == all.size() || all[l + 1].row != all[l].row);
  };
  std::vector<int> block_of(lines.size());
  int block = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    bool continues = false;
    if (k > 0) {
      const Label& before = all[lines[k - 1].label];
      const Label& label = all[lines[k].label];
      // With h = 9, a line whose box ends at 112 is continued by one starting at 121 or above, its
      // left edge at most 9 pixels off. A row without a kept line between the two breaks the
      // paragraph.
      continues = label.row == before.row + 1 && alone_on_row(lines[k].label) &&
                  alone_on_row(lines[k - 1].label) &&
                  std::abs(label.box.left - before.box.left) <= h &&
                  label.box.top - (before.box.top + before.box.height) <= h;
    }
    if (!continues) ++block;
    block_of[k] = block;
  }

  read->lines.clear();
  read->text.clear();
  read->tsv = "1\t1\t0\t0\t0\t0\t0\t0\t" + std::to_string(width) + "\t" + std::to_string(height) +
              "\t-1\t\n";
  double confidence_sum = 0.0;
  size_t word_count = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string b = std::to_string(block_of[k]);
    if (k == 0 || block_of[k] != block_of[k - 1]) {
      if (k > 0) read->text += "\n";
      // The block's box is written before its lines, so the words are gathered ahead. This reads
      // lines from k on, whose words have not yet been moved out.
      std::vector<TextWord> block_words;
      for (size_t j = k; j < lines.size() && block_of[j] == block_of[k]; ++j) {
        block_words.insert(block_words.end(), lines[j].words.begin(), lines[j].words.end());
      }
      const std::string box = BoxColumns(Around(block_words));
      read->tsv += "2\t1\t" + b + "\t0\t0\t0\t" + box + "\t-1\t\n";
      read->tsv += "3\t1\t" + b + "\t1\t0\t0\t" + box + "\t-1\t\n";
    }
    int line_number = 1;
    for (size_t j = k; j > 0 && block_of[j - 1] == block_of[k]; --j) ++line_number;
    const std::string prefix = "\t1\t" + b + "\t1\t" + std::to_string(line_number) + "\t";
    read->tsv += "4" + prefix + "0\t" + BoxColumns(Around(lines[k].words)) + "\t-1\t\n";
    TextLine text_line;
    for (size_t w = 0; w < lines[k].words.size(); ++w) {
      const TextWord& word = lines[k].words[w];
      read->tsv += "5" + prefix + std::to_string(w + 1) + "\t" +
                   BoxColumns({word.left, word.top, word.width, word.height}) + "\t" +
                   std::to_string(lines[k].confidences[w]) + "\t" + word.text + "\n";
      read->text += (w > 0 ? " " : "") + word.text;
      confidence_sum += lines[k].confidences[w];
      ++word_count;
    }
    read->text += "\n";
    read->lines.push_back({std::move(lines[k].words)});
  }
  // The blank line after a block is written when the next one starts; the last block gets its own
  // here.
  if (!lines.empty()) read->text += "\n";
  read->mean_confidence = word_count > 0 ? int(confidence_sum / double(word_count)) : 0;
  return true;
}
