/*
 * Draws known text with Qt's painter and turns it into pictures, PDF bytes, simulated photographs
 * and a simulated screenshot, with helpers that split, place and compare words. Type is set by
 * Draw wherever it appears, and WordPlaces repeats Draw's baseline arithmetic, so a change to one
 * must be made in the other. Pictures painted on a QImage leave through FromQImage as packed
 * 32-bit words with alpha on top; the wall is computed straight into such words. Random text,
 * grain and blotches come from fixed or given seeds, so equal arguments give repeatable results.
 */
#include "tests/support/text_pictures.h"

#include <QBuffer>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Qt quietly substitutes another font when a family is absent, and QFontInfo tells which one was
// really chosen. The program aborts on a mismatch, because other glyphs and metrics would change
// every picture. The prefix test accepts a resolved name that only adds something after the
// family.
QFont Font(bool serif, int pixel_size) {
  QFont font(serif ? "DejaVu Serif" : "DejaVu Sans");
  font.setPixelSize(pixel_size);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QString family = QFontInfo(font).family();
  if (!family.startsWith(font.family())) {
    std::fprintf(stderr, "text pictures: %s is not installed (fonts-dejavu-core), got %s\n",
                 qPrintable(font.family()), qPrintable(family));
    std::abort();
  }
  return font;
}

QColor Colour(uint32_t rgb, int alpha = 255) {
  return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF), alpha);
}

void Draw(QPainter& painter, const TextBlock& block) {
  const QFont font = Font(block.serif, block.pixel_size);
  painter.setFont(font);
  painter.setPen(Colour(block.ink));
  const QFontMetrics metrics(font);
  // drawText places the baseline, not the top of the line, so the ascent is added to make
  // block.top the top of the first line.
  int baseline = block.top + metrics.ascent();
  for (const std::string& line : block.lines) {
    painter.drawText(block.x, baseline, QString::fromStdString(line));
    // Integer arithmetic, multiplied first: a height of 23 advances 69 / 2 = 34 pixels. WordPlaces
    // must round the same way or its boxes drift from the ink, line by line.
    baseline += metrics.height() * 3 / 2;
  }
}

ImagePtr FromQImage(const QImage& drawn) {
  // Format_ARGB32 holds each pixel as a native 0xAARRGGBB word with colour not premultiplied by
  // alpha, so rows can be copied unchanged. A source without alpha, such as RGB32, comes out
  // opaque.
  const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
  ImagePtr picture = image_create(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(line, line + image.width(), picture->pixels.get() + size_t(y) * image.width());
  }
  return picture;
}

// ProseWords picks entries by index, so adding, removing or reordering them changes the text drawn
// for existing seeds. Each entry is plain lower-case ASCII letters, which lets WordsOf return it
// whole.
const char* const kProse[] = {
    "the",     "of",      "and",     "to",      "in",       "that",    "it",      "was",
    "for",     "on",      "are",     "with",    "they",     "be",      "at",      "one",
    "have",    "this",    "from",    "by",      "word",     "but",     "what",    "some",
    "we",      "can",     "out",     "other",   "were",     "all",     "there",   "when",
    "up",      "use",     "your",    "how",     "said",     "each",    "which",   "she",
    "do",      "their",   "time",    "if",      "will",     "way",     "about",   "many",
    "then",    "them",    "write",   "would",   "like",     "so",      "these",   "her",
    "long",    "make",    "thing",   "see",     "him",      "two",     "has",     "look",
    "more",    "day",     "could",   "go",      "come",     "did",     "number",  "sound",
    "most",    "people",  "over",    "know",    "water",    "than",    "call",    "first",
    "who",     "may",     "down",    "side",    "been",     "now",     "find",    "any",
    "new",     "work",    "part",    "take",    "get",      "place",   "made",    "live",
    "where",   "after",   "back",    "little",  "only",     "round",   "man",     "year",
    "came",    "show",    "every",   "good",    "give",     "our",     "under",   "name",
    "very",    "through", "just",    "form",    "sentence", "great",   "think",   "say",
    "help",    "low",     "line",    "differ",  "turn",     "cause",   "much",    "mean",
    "before",  "move",    "right",   "boy",     "old",      "too",     "same",    "tell",
    "does",    "set",     "three",   "want",    "air",      "well",    "also",    "play",
    "small",   "end",     "put",     "home",    "read",     "hand",    "port",    "large",
    "spell",   "add",     "even",    "land",    "here",     "must",    "big",     "high",
    "such",    "follow",  "act",     "why",     "ask",      "men",     "change",  "went",
    "light",   "kind",    "off",     "need",    "house",    "picture", "try",     "again",
    "animal",  "point",   "mother",  "world",   "near",     "build",   "self",    "earth",
    "father",  "head",    "stand",   "own",     "page",     "should",  "country", "found",
    "answer",  "school",  "grow",    "study",   "still",    "learn",   "plant",   "cover",
    "food",    "sun",     "four",    "between", "state",    "keep",    "eye",     "never",
    "last",    "let",     "thought", "city",    "tree",     "cross",   "farm",    "hard",
    "start",   "might",   "story",   "saw",     "far",      "sea",     "draw",    "left",
    "late",    "run",     "while",   "press",   "close",    "night",   "real",    "life",
    "few",     "north",   "open",    "seem",    "together", "next",    "white",   "children",
    "begin",   "got",     "walk",    "example", "ease",     "paper",   "group",   "always",
    "music",   "those",   "both",    "mark",    "often",    "letter",  "until",   "mile",
    "river",   "car",     "feet",    "care",    "second",   "book",    "carry",   "took",
    "science", "eat",     "room",    "friend",  "began",    "idea",    "fish",    "mountain",
    "stop",    "once",    "base",    "hear",    "horse",    "cut",     "sure",    "watch",
    "colour",  "face",    "wood",    "main",    "enough",   "plain",   "girl",    "usual",
};

// `words` set in lines of at most `per_line` characters.
std::vector<std::string> Lines(const std::vector<std::string>& words, size_t per_line) {
  // Starting with one empty line keeps back() valid; an empty word list therefore gives one empty
  // line, not none.
  std::vector<std::string> lines(1);
  for (const std::string& word : words) {
    // The 1 is the joining space. With per_line 10, "the" and "people" fit exactly (3 + 1 + 6),
    // and a following "over" starts a new line. A word longer than per_line is not split but gets
    // a line to itself.
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > per_line) {
      lines.emplace_back();
    }
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

// Each colour value times `gain`, plus grain, clamped.
uint32_t Lit(uint32_t pixel, double gain, double grain) {
  // The alpha byte is dropped here, so the caller has to set it again.
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double value = double(pixel >> shift & 0xFF) * gain + grain;
    // Clamping comes first so that no negative value is converted to unsigned, and adding 0.5 then
    // rounds to nearest. The top value 255.5 truncates to 255, so a channel cannot spill into its
    // neighbour.
    out |= uint32_t(std::clamp(value, 0.0, 255.0) + 0.5) << shift;
  }
  return out;
}

// A 3 x 3 box blur, the edges kept: a phone camera's softness.
void Soften(Image& image) {
  // The sums read from this untouched copy; blurring in place would mix already blurred neighbours
  // into later pixels.
  const ImagePtr copy = image_create(image.width, image.height);
  std::copy(image.pixels.get(), image.pixels.get() + image.pixel_count(), copy->pixels.get());
  // The outermost rows and columns lack a full set of neighbours and stay as they are, so a
  // picture under 3 pixels in either direction is unchanged.
  for (int y = 1; y + 1 < image.height; ++y) {
    for (int x = 1; x + 1 < image.width; ++x) {
      uint32_t out = 0;
      for (int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) sum += copy->at(x + dx, y + dy) >> shift & 0xFF;
        }
        // Adding 4 rounds the division by 9 to nearest. Nine values of 255 sum to 2295, and 2299 /
        // 9 is still 255, so the result fits its byte.
        out |= (sum + 4) / 9 << shift;
      }
      image.pixels[size_t(y) * image.width + x] = 0xFF000000u | out;
    }
  }
}

}  // namespace

std::vector<std::string> TextPicture::Words() const {
  std::vector<std::string> words;
  for (const TextBlock& block : blocks) {
    for (const std::string& line : block.lines) {
      for (std::string& word : WordsOf(line)) words.push_back(std::move(word));
    }
  }
  return words;
}

ImagePtr DrawTextPicture(const TextPicture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  // A new QImage's memory is uninitialised, so the whole picture must be filled before any type is
  // drawn.
  image.fill(Colour(picture.background, picture.transparent ? 0 : 255));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const TextBlock& block : picture.blocks) Draw(painter, block);
  painter.end();
  return FromQImage(image);
}

std::vector<uint8_t> WriteQtPdf(const std::vector<PdfSheet>& sheets) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // This inner scope ends the painter and then the writer, in reverse order of declaration, so
    // the PDF is complete before bytes is copied out.
    QPdfWriter writer(&buffer);
    // At 300 dots per inch a Letter page is 2550 x 3300 painter units, one per dot.
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (size_t i = 0; i < sheets.size(); ++i) {
      // The first page exists as soon as painting begins, so only later sheets ask for one;
      // calling this for sheet 0 would leave a blank page in front.
      if (i > 0) writer.newPage();
      // Only the blocks are used; the text picture's size and background have no effect on the
      // page. When a sheet has both text and scan, the scan is painted over the text.
      if (sheets[i].text != nullptr) {
        for (const TextBlock& block : sheets[i].text->blocks) Draw(painter, block);
      }
      if (sheets[i].scan != nullptr) {
        const Image& scan = *sheets[i].scan;
        // This QImage borrows the scan's pixels without copying them, so the scan must stay alive
        // while it is drawn. Format_RGB32 ignores the alpha byte.
        QImage image(reinterpret_cast<const uchar*>(scan.pixels.get()), scan.width, scan.height,
                     QImage::Format_RGB32);
        painter.drawImage(QRect(0, 0, scan.width, scan.height), image);
      }
    }
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<WordPlace> WordPlaces(const TextPicture& picture) {
  std::vector<WordPlace> places;
  int line_number = 0;
  for (const TextBlock& block : picture.blocks) {
    const QFontMetricsF metrics(Font(block.serif, block.pixel_size));
    // As Draw sets its lines: the baselines in whole pixels, as QFontMetrics gives them.
    const QFontMetrics whole(Font(block.serif, block.pixel_size));
    int baseline = block.top + whole.ascent();
    for (const std::string& line : block.lines) {
      const QString text = QString::fromStdString(line);
      size_t at = 0;
      for (const std::string& word : WordsOf(line)) {
        // Searching from the end of the previous word finds the second "the" in "the other the".
        // Only separators lie between that point and the next word, so the match cannot fall
        // inside a different word.
        at = line.find(word, at);
        // The word's glyphs start where the text before it ends.
        const double start = metrics.horizontalAdvance(text.left(int(at)));
        const QRectF ink = metrics.tightBoundingRect(QString::fromStdString(word));
        // The ink box is relative to the word's origin on the baseline, so its top is negative for
        // ink above it: baseline 40 and ink top -15 give 25.
        places.push_back({word, line_number, block.x + start + ink.left(), baseline + ink.top(),
                          block.x + start + ink.right(), baseline + ink.bottom()});
        at += word.size();
      }
      baseline += whole.height() * 3 / 2;
      // The count runs on across blocks, and a line without words still takes a number.
      ++line_number;
    }
  }
  return places;
}

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    // Case is kept, and everything else separates: "don't" gives "don" and "t". The bytes of a
    // non-ASCII UTF-8 character match none of the ranges, so they split a word too.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
    }
  }
  // Text that ends in a letter or digit has no separator after it to push the last word.
  if (!word.empty()) words.push_back(word);
  return words;
}

std::vector<std::string> WordsMissing(const std::vector<std::string>& written,
                                      const std::vector<std::string>& found) {
  // A working copy from which each match is removed, so repeats count: "the" written twice but
  // found once leaves one missing. The order of the found words does not matter, but their case
  // does.
  std::vector<std::string> left = found;
  std::vector<std::string> missing;
  for (const std::string& word : written) {
    const auto at = std::find(left.begin(), left.end(), word);
    if (at == left.end()) {
      missing.push_back(word);
    } else {
      left.erase(at);
    }
  }
  return missing;
}

std::vector<std::string> ProseWords(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> words;
  // The standard fixes mt19937's output but not that of its distributions, so the plain remainder
  // gives the same words with every standard library.
  for (size_t i = 0; i < count; ++i) words.emplace_back(kProse[random() % std::size(kProse)]);
  return words;
}

ImagePtr TurnedPicture(const Image& picture, double degrees) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    // Alpha is forced to opaque, so the only see-through areas after turning are those outside the
    // picture, where the white canvas shows.
    for (int x = 0; x < picture.width; ++x) line[x] = 0xFF000000u | picture.at(x, y);
  }
  const QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
  QImage canvas(turned.size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawImage(0, 0, turned);
  painter.end();
  return FromQImage(canvas);
}

ImagePtr DrawPhotographedPage(int width, int height, double tilt) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(92, 70, 52));  // the desk
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // An A4 page filling most of the frame, turned by `tilt` as a hand-held photo may be.
  const double page_height = height * 0.94, page_width = page_height / std::sqrt(2.0) * 1.25;
  // These apply to a point in reverse order: the page's middle moves to the origin, the page turns
  // there, then it moves to the frame's centre. All later drawing uses upright page coordinates
  // from the page's top-left corner.
  painter.translate(width / 2.0, height / 2.0);
  painter.rotate(tilt);
  painter.translate(-page_width / 2, -page_height / 2);
  painter.fillRect(QRectF(0, 0, page_width, page_height), QColor(246, 243, 236));
  const int em = std::max(8, int(height / 68));
  const int margin = int(page_width * 0.09);
  // 0.52 em is the width allowed for a character. A page 1000 wide with em 20 has margins of 90,
  // so 820 / 10.4 gives 78 characters.
  const size_t per_line = size_t((page_width - 2 * margin) / (em * 0.52));
  int top = margin;
  TextBlock heading{margin, top, em * 3 / 2, {"Dear reader,"}, 0x202020, true};
  Draw(painter, heading);
  top += em * 4;
  uint32_t seed = 1;
  // A paragraph begins only while more than eight ems remain above the bottom margin.
  while (top + em * 8 < page_height - margin) {
    // Dividing first rounds down to a multiple of five: 78 characters a line give 75 words. Each
    // paragraph takes the next seed, so its text differs from the one before.
    const std::vector<std::string> lines = Lines(ProseWords(per_line / 5 * 5, seed++), per_line);
    TextBlock paragraph{margin, top, em, lines, 0x1A1A1A, true};
    Draw(painter, paragraph);
    // The extra line leaves a gap between paragraphs, using the same line spacing as Draw.
    top += int(lines.size() + 1) * QFontMetrics(Font(true, em)).height() * 3 / 2;
  }
  painter.end();
  ImagePtr page = FromQImage(image);
  // Light falling from the upper left, and the sensor's grain.
  std::mt19937 random(7);
  std::normal_distribution<double> grain(0.0, 5.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = double(x) / width - 0.25, dy = double(y) / height - 0.2;
      // The light is brightest, at 1.04, a quarter across and a fifth down. Towards the lower
      // right corner the squared distance nears 1.2 and the gain falls to about 0.62.
      const double gain = 1.04 - 0.35 * (dx * dx + dy * dy);
      uint32_t& pixel = page->pixels[size_t(y) * width + x];
      // One grain value serves all three channels, so the noise changes brightness rather than
      // hue.
      pixel = 0xFF000000u | Lit(pixel, gain, grain(random));
    }
  }
  // Softening comes last so that the grain is blurred along with the type.
  Soften(*page);
  return page;
}

ImagePtr DrawScreenshot(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x3B, 0x4F, 0x6B));  // the desktop
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const int small = std::max(9, height / 80);  // 13 pixels on a 1080-line screen
  const QRect window(width / 20, height / 20, width * 9 / 10, height * 9 / 10);
  painter.fillRect(window, Qt::white);
  const int bar = small * 2;
  painter.fillRect(QRect(window.left(), window.top(), window.width(), bar),
                   QColor(0x2B, 0x2B, 0x2B));
  // The braces fill TextBlock by position (x, top, pixel size, lines, ink), so reordering its
  // members would break these calls; serif keeps its default of false.
  Draw(painter, {window.left() + small,
                 window.top() + small / 2,
                 small + 1,
                 {"Quarterly report - Document Viewer"},
                 0xF0F0F0});
  painter.fillRect(QRect(window.left(), window.top() + bar, window.width(), bar),
                   QColor(0xEE, 0xEE, 0xEE));
  Draw(painter, {window.left() + small,
                 window.top() + bar + small / 2,
                 small,
                 {"File    Edit    View    Insert    Format    Tools    Help"},
                 0x000000});
  const int side = window.width() / 6;
  const QRect sidebar(window.left(), window.top() + 2 * bar, side, window.height() - 2 * bar);
  painter.fillRect(sidebar, QColor(0x24, 0x29, 0x33));
  Draw(painter, {sidebar.left() + small,
                 sidebar.top() + small,
                 small,
                 {"Home", "Documents", "Pictures", "Music", "Downloads", "Shared with me", "Recent",
                  "Trash"},
                 0xE8E8E8});
  const int left = sidebar.right() + 2 * small;
  // On a 1920 x 1080 screen the text starts at 409 and the window's right edge is 1823, so 1388 /
  // 7.15 gives 194 characters.
  const size_t per_line = size_t((window.right() - left - 2 * small) / (small * 0.55));
  int top = sidebar.top() + small * 2;
  Draw(painter, {left, top, small * 2, {"Quarterly report"}, 0x111111});
  top += small * 5;
  uint32_t seed = 100;
  while (top + small * 10 < window.bottom()) {
    // Division first again: 194 / 6 * 4 gives 128 words.
    const std::vector<std::string> lines = Lines(ProseWords(per_line / 6 * 4, seed++), per_line);
    Draw(painter, {left, top, small, lines, 0x222222});
    top += int(lines.size() + 1) * QFontMetrics(Font(false, small)).height() * 3 / 2;
  }
  painter.end();
  return FromQImage(image);
}

ImagePtr DrawWall(int width, int height) {
  ImagePtr wall = image_create(width, height);
  std::mt19937 random(11);
  // Blotches: a coarse grid of random shades, smoothly interpolated.
  constexpr int kCell = 160;
  // The two extra cells keep column + 1 and row + 1 inside the grid. At width 1920 the last pixel
  // is in column 11 and reads column 12, and there are 14.
  const int columns = width / kCell + 2, rows = height / kCell + 2;
  std::uniform_real_distribution<double> shade(-9.0, 9.0);
  std::vector<double> blotches(size_t(columns) * size_t(rows));
  for (double& blotch : blotches) blotch = shade(random);
  std::normal_distribution<double> grain(0.0, 6.0);
  const int skirting = height - height / 12;
  for (int y = 0; y < height; ++y) {
    const int row = y / kCell;
    const double fy = double(y % kCell) / kCell;
    for (int x = 0; x < width; ++x) {
      const int column = x / kCell;
      const double fx = double(x % kCell) / kCell;
      const auto at = [&](int c, int r) {
        return blotches[size_t(r) * size_t(columns) + size_t(c)];
      };
      // Bilinear blend of the four surrounding grid shades: x = 200 lies in column 1 with fx 0.25,
      // so it takes three quarters from the left. Neighbouring cells share their edge shades, so
      // no seams show.
      const double blotch = (at(column, row) * (1 - fx) + at(column + 1, row) * fx) * (1 - fy) +
                            (at(column, row + 1) * (1 - fx) + at(column + 1, row + 1) * fx) * fy;
      const double dx = double(x) / width - 0.7, dy = double(y) / height - 0.3;
      const double gain = 1.0 - 0.4 * (dx * dx + dy * dy);
      const uint32_t paint = y < skirting ? 0xD8CDB8 : 0x5A4634;
      uint32_t pixel = 0;
      for (int shift : {16, 8, 0}) {
        // The blotch belongs to the paint and is scaled by the light, while the grain is added
        // afterwards at full strength. Each channel draws its own grain here, giving coloured
        // noise.
        const double value = (double(paint >> shift & 0xFF) + blotch) * gain + grain(random);
        pixel |= uint32_t(std::clamp(value, 0.0, 255.0) + 0.5) << shift;
      }
      wall->pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | pixel;
    }
  }
  Soften(*wall);
  return wall;
}
