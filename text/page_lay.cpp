#include "text/page_lay.h"

#include <allheaders.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "image/buffer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The small copy the lay is found on fits inside this square.
constexpr int32_t kLaySide = 2048;
// The up-down test reads type best with an x-height of about this many pixels, and is given at
// most this many pixels.
constexpr double kUpDownXHeight = 16.0;
constexpr double kUpDownPixels = 3e6;
// The flat grounds are looked for on a grid of at most this many pixels a side; a ground covers
// at least this share of it, and two grounds differ by at least this many grey levels.
constexpr int32_t kGroundGrid = 512;
constexpr double kLeastGroundShare = 0.01;
constexpr int kLeastGroundContrast = 12;
// The up-down test answers once it has counted this many rising and hanging strokes together:
// a notice of a dozen words has enough to tell (Leptonica's own default, 70, wants a
// paragraph). The confidence, normalised by the square root of the count, keeps a few strokes
// from deciding alone.
constexpr int kLeastUpDownStrokes = 10;
// The skew search sweeps this far either side of the rows and of the columns: the two ranges
// overlap around 45 degrees.
constexpr float kSweepDegrees = 47.0f;

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct BoxaDeleter {
  void operator()(Boxa* boxa) const { boxaDestroy(&boxa); }
};

// The grey copy of the picture `rows` hands out, at most kLaySide pixels a side: the picture
// shrunk by a whole factor, each grey pixel the mean over its square of source pixels of
// (77 red + 150 green + 29 blue) / 256. Its pixels are in one of the program's large buffers,
// which come in huge pages (a fresh 4 MB in small pages costs a thousand page faults).
// The whole factor a width x height picture is shrunk by to fit kLaySide (at least 1).
int32_t SmallCopyFactor(int32_t width, int32_t height) {
  return std::max(1, (std::max(width, height) + kLaySide - 1) / kLaySide);
}

PixPtr SmallGreyCopy(RowSource& rows) {
  const int32_t source_width = rows.width(), source_height = rows.height();
  if (source_width < 1 || source_height < 1) return nullptr;
  const int32_t factor = SmallCopyFactor(source_width, source_height);
  const int32_t width = std::max(1, source_width / factor);
  const int32_t height = std::max(1, source_height / factor);
  PixPtr grey(pixCreateHeader(width, height, 8));
  if (!grey) return nullptr;
  const size_t words_per_line = size_t(pixGetWpl(grey.get()));
  auto* pixels = static_cast<uint32_t*>(buffer_allocate(words_per_line * size_t(height), 4));
  if (pixels == nullptr) return nullptr;
  pixSetData(grey.get(), pixels);
  Buffer<uint32_t> buffer = buffer_new<uint32_t>(size_t(source_width));
  std::vector<uint64_t> sums(static_cast<size_t>(width));
  if (!buffer) return nullptr;
  const double scale = 1.0 / (double(factor) * double(factor) * 256.0);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t r = 0; r < factor; ++r) {
      const uint32_t* row = rows.NextRow(buffer.get());
      if (row == nullptr) return nullptr;
      for (int32_t x = 0; x < width; ++x) {
        uint64_t sum = 0;
        for (int32_t c = 0; c < factor; ++c) {
          const uint32_t pixel = row[x * factor + c];
          sum += (pixel >> 16 & 0xFF) * 77u + (pixel >> 8 & 0xFF) * 150u + (pixel & 0xFF) * 29u;
        }
        sums[size_t(x)] += sum;
      }
    }
    uint32_t* line = pixels + size_t(y) * words_per_line;
    for (int32_t x = 0; x < width; ++x) {
      SET_DATA_BYTE(line, x, uint32_t(double(sums[size_t(x)]) * scale));
    }
  }
  return grey;
}

// Otsu's threshold of a grey picture: the grey level that best separates the levels up to it
// from those above it (the largest variance between the two classes).
int OtsuThreshold(const uint64_t (&counts)[256]) {
  double total = 0.0, weighted = 0.0;
  for (int i = 0; i < 256; ++i) {
    total += double(counts[i]);
    weighted += double(i) * double(counts[i]);
  }
  double below = 0.0, below_weighted = 0.0, best = -1.0;
  int threshold = 0;
  for (int t = 0; t < 255; ++t) {
    below += double(counts[t]);
    below_weighted += double(t) * double(counts[t]);
    const double above = total - below;
    if (below == 0.0 || above == 0.0) continue;
    const double difference = below_weighted / below - (weighted - below_weighted) / above;
    const double between = below * above * difference * difference;
    if (between > best) {
      best = between;
      threshold = t;
    }
  }
  return threshold;
}

uint64_t Histogram(const Pix* grey, uint64_t (&counts)[256]) {
  Pix* pix = const_cast<Pix*>(grey);
  std::fill(std::begin(counts), std::end(counts), 0);
  const int32_t width = pixGetWidth(pix), height = pixGetHeight(pix);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* line = pixGetData(pix) + size_t(y) * size_t(pixGetWpl(pix));
    for (int32_t x = 0; x < width; ++x) ++counts[GET_DATA_BYTE(line, x)];
  }
  return uint64_t(width) * uint64_t(height);
}

// The grey picture binarised at Otsu's threshold, ink (1) at and below it. When more of the
// picture is below it than above (light type on a dark ground) and `make_ground_light`, the
// grey picture is inverted in place first, so that the ink is the type.
PixPtr Binarised(Pix* grey, bool make_ground_light) {
  uint64_t counts[256];
  const uint64_t total = Histogram(grey, counts);
  int threshold = OtsuThreshold(counts);
  uint64_t dark = 0;
  for (int i = 0; i <= threshold; ++i) dark += counts[i];
  if (make_ground_light && 2 * dark > total) {
    pixInvert(grey, grey);
    threshold = 254 - threshold;  // the levels above it were at and below it
  }
  // Leptonica's binary pixels are 1 below its threshold.
  return PixPtr(pixThresholdToBinary(grey, threshold + 1));
}

// The reduction (1, 2 or 4) at which the skew search sweeps a binary copy of this size: the
// swept copy's longer side at most 800 pixels, which still shows lines of type; the binary
// search after the sweep works at half that reduction.
int SweepReduction(const Pix* binary) {
  const int32_t side = std::max(pixGetWidth(binary), pixGetHeight(binary));
  return side > 1600 ? 4 : side > 800 ? 2 : 1;
}

// The letters of `binary`: its connected shapes of a letter's size and shape (specks, rules and
// pictures left out). Their median height, and the median of their centres: where the type is.
struct Letters {
  int count = 0;
  double median_height = 0.0;
  int32_t centre_x = 0, centre_y = 0;
};

Letters FindLetters(Pix* binary) {
  std::unique_ptr<Boxa, BoxaDeleter> boxes(pixConnCompBB(binary, 8));
  if (!boxes) return {};
  std::vector<int32_t> heights, xs, ys;
  const int count = boxaGetCount(boxes.get());
  for (int i = 0; i < count; ++i) {
    int32_t x, y, w, h;
    if (boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h) != 0) continue;
    if (h < 4 || h > 200 || w > 3 * h) continue;
    heights.push_back(h);
    xs.push_back(x + w / 2);
    ys.push_back(y + h / 2);
  }
  if (heights.empty()) return {};
  const auto median = [](std::vector<int32_t>& values) {
    std::nth_element(values.begin(), values.begin() + ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  Letters letters;
  letters.count = int(heights.size());
  letters.median_height = median(heights);
  letters.centre_x = median(xs);
  letters.centre_y = median(ys);
  return letters;
}

// The letters of a grey copy, type darker or lighter than its ground: those of its marks darker
// than Otsu's threshold or of those lighter, whichever are more (the other way round, a page
// gives the holes in its letters, and a dark screen the holes in its light type).
Letters LettersEitherWay(Pix* grey) {
  PixPtr binary = Binarised(grey, false);
  if (!binary) return {};
  const Letters dark = FindLetters(binary.get());
  pixInvert(binary.get(), binary.get());
  const Letters light = FindLetters(binary.get());
  return light.count > dark.count ? light : dark;
}

// The flat grounds of a grey copy: the 4-connected areas of one grey value, on a grid of every
// step-th pixel (at most kGroundGrid a side), each covering at least kLeastGroundShare of the
// grid; how many of them differ from each other by kLeastGroundContrast grey levels or more.
int FlatGrounds(Pix* grey) {
  const int32_t width = pixGetWidth(grey), height = pixGetHeight(grey);
  const int32_t step = std::max(1, (std::max(width, height) + kGroundGrid - 1) / kGroundGrid);
  const int32_t columns = (width + step - 1) / step, rows = (height + step - 1) / step;
  std::vector<uint8_t> values(size_t(columns) * size_t(rows));
  for (int32_t r = 0; r < rows; ++r) {
    const uint32_t* line = pixGetData(grey) + size_t(r) * size_t(step) * size_t(pixGetWpl(grey));
    for (int32_t c = 0; c < columns; ++c) {
      values[size_t(r) * size_t(columns) + size_t(c)] = uint8_t(GET_DATA_BYTE(line, c * step));
    }
  }
  std::vector<bool> seen(values.size(), false);
  std::vector<size_t> stack;
  std::vector<int> greys;
  const size_t least = std::max<size_t>(1, size_t(double(values.size()) * kLeastGroundShare));
  for (size_t start = 0; start < values.size(); ++start) {
    if (seen[start]) continue;
    const uint8_t value = values[start];
    size_t area = 0;
    stack.assign(1, start);
    seen[start] = true;
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      ++area;
      const int32_t c = int32_t(at % size_t(columns)), r = int32_t(at / size_t(columns));
      const auto visit = [&](int32_t nc, int32_t nr) {
        if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) return;
        const size_t next = size_t(nr) * size_t(columns) + size_t(nc);
        if (seen[next] || values[next] != value) return;
        seen[next] = true;
        stack.push_back(next);
      };
      visit(c - 1, r);
      visit(c + 1, r);
      visit(c, r - 1);
      visit(c, r + 1);
    }
    if (area < least) continue;
    const bool distinct = std::all_of(greys.begin(), greys.end(), [&](int other) {
      return std::abs(other - int(value)) >= kLeastGroundContrast;
    });
    if (distinct) greys.push_back(value);
  }
  return int(greys.size());
}

// The up-down test's confidence that the text in `level`, a grey copy on a light ground whose
// lines run along its rows, is the right way up (negative: upside down). The test is given a
// part of the copy around where its letters are, of at most kUpDownPixels once it is scaled by
// a power of two that brings the type nearest an x-height of kUpDownXHeight.
float UpDownConfidence(Pix* level) {
  PixPtr binary = Binarised(level, false);
  if (!binary) return 0.0f;
  const Letters letters = FindLetters(binary.get());
  binary.reset();
  if (letters.count == 0) return 0.0f;
  // Most letters are of the x-height, the capitals and the rising letters taller: the median
  // letter is about 1.3 x-heights.
  const double wanted = kUpDownXHeight * 1.3 / letters.median_height;
  const int scale_log2 = std::clamp(int(std::lround(std::log2(wanted))), -1, 2);
  const double scale = std::ldexp(1.0, scale_log2);

  const int32_t width = pixGetWidth(level), height = pixGetHeight(level);
  const double most = std::sqrt(kUpDownPixels) / scale;  // the side of the largest square part
  const double aspect = std::sqrt(double(width) / height);
  const int32_t part_width = int32_t(std::min<double>(width, most * aspect));
  const int32_t part_height = int32_t(std::min<double>(height, most / aspect));
  const int32_t left = std::clamp(letters.centre_x - part_width / 2, 0, width - part_width);
  const int32_t top = std::clamp(letters.centre_y - part_height / 2, 0, height - part_height);
  Box* box = boxCreate(left, top, part_width, part_height);
  PixPtr part(pixClipRectangle(level, box, nullptr));
  boxDestroy(&box);
  if (!part) return 0.0f;
  PixPtr sized(scale_log2 == 2    ? pixScaleGray4xLI(part.get())
               : scale_log2 == 1  ? pixScaleGray2xLI(part.get())
               : scale_log2 == -1 ? pixScaleAreaMap2(part.get())
                                  : pixClone(part.get()));
  if (!sized) return 0.0f;
  binary = Binarised(sized.get(), false);
  if (!binary) return 0.0f;
  // Specks smaller than a third of the letters are no strokes: grain and dust would be counted
  // as rising and hanging strokes.
  const int32_t speck = int32_t(letters.median_height * scale / 3.0);
  binary.reset(
      pixSelectBySize(binary.get(), speck, speck, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr));
  if (!binary) return 0.0f;
  float confidence = 0.0f;
  if (pixUpDownDetect(binary.get(), &confidence, kLeastUpDownStrokes, 0, 0) != 0) return 0.0f;
  return confidence;
}

// The skew search of one orientation (the sweep's half-range, kSweepDegrees, either side of
// the rows): the best angle, and the confidence of the search, 0 when it found none.
struct SkewFound {
  float angle = 0.0f;
  float confidence = 0.0f;
};

// Leptonica's sweep and binary search (pixFindSkewSweepAndSearchScorePivot) over the binary
// copy sheared about its centre, the copy first set between margins above and below, each as
// tall as the sweep's steepest shear moves the copy's outer columns. Without them a shear near 45
// degrees pushed lines of type out of the picture: a page tilted 43 or 44 degrees to the right,
// its type in its upper part (as a letter's is), had the lines of its top-left part sheared out
// through the top edge at the very angle that straightens them, scored lower there than at wrong
// angles, and was taken for a picture without lines (Tesseract then read the tilted page, and
// found nothing); tilted to the left, sheared the other way, it kept them. The quarter-turned
// search, which sees that page as turned a quarter and tilted back 46 degrees, lost them the same
// way at the end of its range. The margins continue the copy's top and bottom rows: white ones
// would meet whatever dark touches the picture's edge (a desk around a photographed page) in an
// edge of their own, a strong line along the rows; continued rows differ from their neighbours
// by nothing.
SkewFound FindSkew(Pix* binary, int reduction) {
  const double reach = std::tan(kSweepDegrees * kPi / 180.0) * pixGetWidth(binary) / 2.0;
  const int32_t margin = int32_t(std::ceil(reach)) + 1;
  PixPtr framed(pixAddContinuedBorder(binary, 0, 0, margin, margin));
  SkewFound found;
  float score = 0.0f;
  if (!framed ||
      pixFindSkewSweepAndSearchScorePivot(framed.get(), &found.angle, &found.confidence, &score,
                                          reduction, std::max(1, reduction / 2), 0.0f,
                                          kSweepDegrees, 0.5f, 0.01f, L_SHEAR_ABOUT_CENTER) != 0) {
    return {};
  }
  return found;
}

// An angle in degrees brought into (low, low + period].
double Wrapped(double degrees, double low, double period) {
  // What is left over after whole periods, in [0, period); 0 is the top of the range.
  const double over = degrees - low;
  double wrapped = over - period * std::floor(over / period);
  if (wrapped <= 0.0) wrapped += period;
  return low + wrapped;
}

}  // namespace

bool NeedsTurning(const PageLay& lay) {
  return lay.quarter_turns != 0 || std::fabs(lay.skew_degrees) >= kLeastSkewTurned;
}

std::string PageLayText(const PageLay& lay) {
  static const char* const kTurns[] = {nullptr, "turned a quarter to the right", "upside down",
                                       "turned a quarter to the left"};
  const int quarter = ((lay.quarter_turns % 4) + 4) % 4;
  const bool tilted = std::fabs(lay.skew_degrees) >= kLeastTiltTold;
  if (quarter == 0 && !tilted) return "";
  std::string text = "The page was ";
  if (quarter != 0) text += kTurns[quarter];
  if (tilted) {
    if (quarter != 0) text += " and ";
    text += "tilted " + std::to_string(std::lround(std::fabs(lay.skew_degrees))) +
            " degrees to the " + (lay.skew_degrees > 0 ? "right" : "left");
  }
  return text + ".";
}

PageLay FindPageLay(RowSource& rows, const std::function<bool()>& cancelled, PageSurvey* survey) {
  PageSurvey unused;
  PageSurvey& seen = survey != nullptr ? *survey : unused;
  seen = {};
  double& height = seen.letter_height;
  const int32_t factor = SmallCopyFactor(rows.width(), rows.height());
  PixPtr grey = SmallGreyCopy(rows);
  if (!grey || cancelled()) return {};
  seen.grounds = FlatGrounds(grey.get());
  PixPtr binary = Binarised(grey.get(), true);
  if (!binary || cancelled()) return {};

  // Leptonica's angle turns the text lines onto the rows, clockwise positive: the lines run
  // at its negative, modulo half a turn. The quarter-turned copy's angle is measured from its
  // own rows, a quarter turn on.
  const int reduction = SweepReduction(binary.get());
  const SkewFound along = FindSkew(binary.get(), reduction);
  PixPtr quarter(pixRotateOrth(binary.get(), 1));
  binary.reset();
  if (!quarter || cancelled()) return {};
  const SkewFound across_rows = FindSkew(quarter.get(), reduction);
  quarter.reset();
  const bool first = along.confidence > across_rows.confidence;
  const float angle = first ? along.angle : -90.0f + across_rows.angle;
  const float confidence = first ? along.confidence : across_rows.confidence;
  if (confidence < kLeastLineConfidence) {
    // No lines to turn level: the type measured as it stands.
    height = LettersEitherWay(grey.get()).median_height * factor;
    return {};
  }
  if (cancelled()) return {};
  // The lines' direction, clockwise from the rows, in (-45, 135].
  const double lines = Wrapped(-double(angle), -45.0, 180.0);

  // The copy turned so that its lines run along its rows, either way up.
  PixPtr level(pixRotate(grey.get(), float(-lines * kPi / 180.0), L_ROTATE_AREA_MAP,
                         L_BRING_IN_WHITE, pixGetWidth(grey.get()), pixGetHeight(grey.get())));
  grey.reset();
  if (!level || cancelled()) return {};
  height = LettersEitherWay(level.get()).median_height * factor;
  const float up = UpDownConfidence(level.get());
  const bool across = lines <= 45.0;
  // Lines down the picture with no clear word on which way they read: left as they are.
  if (!across && std::fabs(up) < kLeastSidewaysConfidence) return {};
  const bool upside_down = across ? up <= -kLeastUpsideDownConfidence : up < 0.0f;

  const double turned = Wrapped(lines + (upside_down ? 180.0 : 0.0), -45.0, 360.0);
  PageLay lay;
  lay.quarter_turns = int(std::lround((turned - Wrapped(turned, -45.0, 90.0)) / 90.0)) % 4;
  lay.skew_degrees = Wrapped(turned, -45.0, 90.0);
  return lay;
}

PageTurn::PageTurn(int32_t width, int32_t height, const PageLay& lay)
    : width_(width), height_(height) {
  quarter_turns_ = ((lay.quarter_turns % 4) + 4) % 4;
  exact_ = std::fabs(lay.skew_degrees) < kLeastSkewTurned;
  if (exact_) {
    static const int kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
    cos_ = kCos[quarter_turns_];
    sin_ = kSin[quarter_turns_];
    const bool across = quarter_turns_ % 2 == 1;
    turned_width_ = across ? height : width;
    turned_height_ = across ? width : height;
    return;
  }
  const double radians = (90.0 * quarter_turns_ + lay.skew_degrees) * kPi / 180.0;
  cos_ = std::cos(radians);
  sin_ = std::sin(radians);
  // Just large enough for the turned picture; a hair less than a whole pixel more is rounding.
  const double w = std::fabs(width * cos_) + std::fabs(height * sin_);
  const double h = std::fabs(width * sin_) + std::fabs(height * cos_);
  turned_width_ = int32_t(std::ceil(w - 1e-6));
  turned_height_ = int32_t(std::ceil(h - 1e-6));
}

void PageTurn::Back(double x, double y, double* picture_x, double* picture_y) const {
  // The turned picture is the picture turned anticlockwise about the centres, so a point of it
  // comes from the picture turned clockwise: in pixel coordinates (y down), (dx, dy) turned
  // clockwise by a is (dx cos a - dy sin a, dx sin a + dy cos a).
  const double dx = x - turned_width_ / 2.0, dy = y - turned_height_ / 2.0;
  *picture_x = width_ / 2.0 + dx * cos_ - dy * sin_;
  *picture_y = height_ / 2.0 + dx * sin_ + dy * cos_;
}

PixelBox PageTurn::ToPicture(const PixelBox& turned) const {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (const int32_t x : {turned.left, turned.left + turned.width}) {
    for (const int32_t y : {turned.top, turned.top + turned.height}) {
      double px, py;
      Back(x, y, &px, &py);
      left = std::min(left, px);
      right = std::max(right, px);
      top = std::min(top, py);
      bottom = std::max(bottom, py);
    }
  }
  // Whole pixels around the corners, within the picture; a corner within a millionth of a pixel
  // of a pixel's edge is on it.
  const auto inside = [](double value, int32_t limit) {
    return std::clamp(value, 0.0, double(limit));
  };
  PixelBox box;
  box.left = int32_t(std::floor(inside(left, width_) + 1e-6));
  box.top = int32_t(std::floor(inside(top, height_) + 1e-6));
  box.width = int32_t(std::ceil(inside(right, width_) - 1e-6)) - box.left;
  box.height = int32_t(std::ceil(inside(bottom, height_) - 1e-6)) - box.top;
  box.width = std::max(box.width, 0);
  box.height = std::max(box.height, 0);
  return box;
}

namespace {

constexpr uint32_t kWhite = 0xFFFFFF00u;  // as TesseractPicture writes it: red in the top byte

// The pixel at (x, y) of `from`, white outside it.
inline uint32_t PixelOrWhite(const uint32_t* from, size_t words_per_line, int64_t width,
                             int64_t height, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return kWhite;
  return from[size_t(y) * words_per_line + size_t(x)];
}

// The four pixels around a point mixed by their weights (summing to 2^16), each colour rounded.
inline uint32_t Mix(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t w00,
                    uint32_t w01, uint32_t w10, uint32_t w11) {
  // Red and blue side by side in one 64-bit word, green in another: every sum stays below 2^24
  // a lane.
  const auto red_blue = [](uint32_t p) { return uint64_t(p >> 24) << 32 | ((p >> 8) & 0xFF); };
  const auto green = [](uint32_t p) { return (p >> 16) & 0xFF; };
  const uint64_t rb = red_blue(p00) * w00 + red_blue(p01) * w01 + red_blue(p10) * w10 +
                      red_blue(p11) * w11 + (uint64_t{0x8000} << 32 | 0x8000);
  const uint32_t g =
      green(p00) * w00 + green(p01) * w01 + green(p10) * w10 + green(p11) * w11 + 0x8000;
  const uint32_t red = uint32_t(rb >> 48) & 0xFF, blue = uint32_t(rb >> 16) & 0xFF;
  return red << 24 | (g >> 16) << 16 | blue << 8;
}

}  // namespace

Pix* PageTurn::Turn(const Pix* picture, const std::function<bool(int32_t rows)>& rows_done) const {
  Pix* source = const_cast<Pix*>(picture);  // Leptonica's getters take no const
  if (pixGetDepth(source) != 32 || pixGetWidth(source) != width_ ||
      pixGetHeight(source) != height_) {
    return nullptr;
  }
  PixPtr turned(pixCreateHeader(turned_width_, turned_height_, 32));
  if (!turned) return nullptr;
  const size_t out_words = size_t(pixGetWpl(turned.get()));
  // The pixels go in one of the program's large buffers, as TesseractPicture's do.
  auto* pixels = static_cast<uint32_t*>(buffer_allocate(out_words * size_t(turned_height_), 4));
  if (pixels == nullptr) return nullptr;
  pixSetData(turned.get(), pixels);
  pixCopyResolution(turned.get(), source);

  const uint32_t* from = pixGetData(source);
  const size_t in_words = size_t(pixGetWpl(source));
  const int64_t w = width_, h = height_;
  // The picture point under each turned pixel's centre, in fixed point with 16 fraction bits,
  // measured from the centre of picture pixel (0, 0); one pixel along a turned row adds (cos,
  // sin). Quarter turns land on pixel centres, and step by whole pixels.
  const int64_t du = std::llround(cos_ * 65536.0), dv = std::llround(sin_ * 65536.0);
  const auto row_start = [&](int32_t y, int64_t* u, int64_t* v) {
    double px, py;
    Back(0.5, y + 0.5, &px, &py);
    *u = std::llround((px - 0.5) * 65536.0);
    *v = std::llround((py - 0.5) * 65536.0);
  };
  // One stretch of a turned row, from column `begin` to `end`.
  const auto turn_stretch = [&](uint32_t* line, int64_t u, int64_t v, int32_t begin, int32_t end) {
    u += begin * du;
    v += begin * dv;
    if (exact_) {
      const int64_t step = (dv >> 16) * int64_t(in_words) + (du >> 16);
      const uint32_t* at = from + (v >> 16) * int64_t(in_words) + (u >> 16);
      for (int32_t x = begin; x < end; ++x, at += step) line[x] = *at;
      return;
    }
    for (int32_t x = begin; x < end; ++x, u += du, v += dv) {
      const int64_t x0 = u >> 16, y0 = v >> 16;  // arithmetic shifts: floors
      if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
        line[x] = kWhite;
        continue;
      }
      const uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
      const uint32_t w11 = fx * fy, w01 = (fx << 8) - w11, w10 = (fy << 8) - w11;
      const uint32_t w00 = 65536 - w01 - w10 - w11;
      uint32_t p00, p01, p10, p11;
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
        const uint32_t* at = from + size_t(y0) * in_words + size_t(x0);
        p00 = at[0];
        p01 = at[1];
        p10 = at[in_words];
        p11 = at[in_words + 1];
      } else {
        p00 = PixelOrWhite(from, in_words, w, h, x0, y0);
        p01 = PixelOrWhite(from, in_words, w, h, x0 + 1, y0);
        p10 = PixelOrWhite(from, in_words, w, h, x0, y0 + 1);
        p11 = PixelOrWhite(from, in_words, w, h, x0 + 1, y0 + 1);
      }
      line[x] = Mix(p00, p01, p10, p11, w00, w01, w10, w11);
    }
  };
  // Square tiles of the turned picture, band by band: a turned row crosses the picture's rows,
  // and a tile keeps the picture's pixels it reads few enough to stay in the cache.
  constexpr int32_t kTile = 64;
  int64_t starts[2 * kTile];
  for (int32_t band = 0; band < turned_height_; band += kTile) {
    if (band > 0 && !rows_done(band)) return nullptr;
    const int32_t rows = std::min(kTile, turned_height_ - band);
    for (int32_t r = 0; r < rows; ++r) row_start(band + r, &starts[2 * r], &starts[2 * r + 1]);
    for (int32_t column = 0; column < turned_width_; column += kTile) {
      const int32_t end = std::min(column + kTile, turned_width_);
      for (int32_t r = 0; r < rows; ++r) {
        turn_stretch(pixels + size_t(band + r) * out_words, starts[2 * r], starts[2 * r + 1],
                     column, end);
      }
    }
  }
  if (!rows_done(turned_height_)) return nullptr;
  return turned.release();
}
