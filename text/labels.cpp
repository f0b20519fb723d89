/*
 * Finds the type in a 32-bit picture and sorts it into labels in reading order. The constructor
 * runs three steps that build on one another: FindMarks works out the ground behind the pixels,
 * keeps the difference as ink and joins inked pixels into marks; Classify derives the type height
 * from the marks and gives them kinds; Group strings letters into labels, adds nearby specks and
 * numbers the rows. The steps share ink_, mark_of_ and marks_, and Group ends by renumbering the
 * marks' labels in reading order. Copy and LetterBoxes rely on that numbering to draw or measure
 * one label.
 */
#include "text/labels.h"

#include <allheaders.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A median of grey values kept as values come and go (Huang's running median): the histogram,
// and the median moved from where it was.
struct RunningMedian {
  int32_t counts[256] = {};
  int32_t count = 0, median = 0, below = 0;  // below: values under the median
  void Add(uint8_t value, int32_t step) {
    counts[value] += step;
    count += step;
    if (value < median) below += step;
  }
  // Needs at least one value: with none the rank is 0 and the second loop has nothing to stop it.
  // For 10, 20, 20, 30 the rank is 2; at 20 one value lies below and two are there, so 20 is the
  // median.
  uint8_t Value() {
    const int32_t rank = (count + 1) / 2;  // the lower median's, from 1
    while (below + counts[median] < rank) below += counts[median++];
    while (below >= rank) below -= counts[--median];
    return uint8_t(median);
  }
};

// True for the pixels whose eight neighbours are all of their own grey (none on the border).
std::vector<uint8_t> FlatPixels(const std::vector<uint8_t>& grey, int32_t width, int32_t height) {
  std::vector<uint8_t> flat(grey.size(), 0);
  const size_t w = size_t(width);
  // The outermost rows and columns are left out, so the neighbours read are all inside the
  // picture. A 5 x 5 area of one grey has 9 flat pixels, and a stroke 2 pixels wide in a grey of
  // its own has none.
  for (int32_t y = 1; y + 1 < height; ++y) {
    for (int32_t x = 1; x + 1 < width; ++x) {
      const uint8_t* g = grey.data() + size_t(y) * w + size_t(x);
      flat[size_t(y) * w + size_t(x)] = g[-1] == *g && g[1] == *g && g[-w] == *g && g[w] == *g &&
                                        g[-w - 1] == *g && g[-w + 1] == *g && g[w - 1] == *g &&
                                        g[w + 1] == *g;
    }
  }
  return flat;
}

// Each pixel's ground: the median grey of the flat pixels in the square of side 2r + 1 around
// it (within the picture), or of all its pixels where it has no flat one. Two running medians
// slide along each row, a column of the square leaving and one coming at each step.
std::vector<uint8_t> MedianGround(const std::vector<uint8_t>& grey,
                                  const std::vector<uint8_t>& flat, int32_t width, int32_t height,
                                  int32_t r, const std::function<bool()>& cancelled) {
  std::vector<uint8_t> ground(grey.size());
  for (int32_t y = 0; y < height; ++y) {
    if (y % 64 == 0 && cancelled()) return {};
    const int32_t top = std::max(0, y - r), bottom = std::min(height - 1, y + r);
    RunningMedian flats, all;
    const auto column = [&](int32_t x, int32_t step) {
      size_t at = size_t(top) * size_t(width) + size_t(x);
      for (int32_t row = top; row <= bottom; ++row, at += size_t(width)) {
        all.Add(grey[at], step);
        if (flat[at]) flats.Add(grey[at], step);
      }
    };
    for (int32_t x = 0; x <= std::min(r, width - 1); ++x) column(x, 1);
    uint8_t* out = ground.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      if (x > 0) {
        // With r = 2, going to x = 3 brings in column 5 and drops column 0, leaving 1 to 5. Near
        // the picture's sides one of the two is missing and the square is cut.
        if (x + r < width) column(x + r, 1);
        if (x - r - 1 >= 0) column(x - r - 1, -1);
      }
      out[x] = flats.count > 0 ? flats.Value() : all.Value();
    }
  }
  return ground;
}

int32_t Root(std::vector<int32_t>& parent, int32_t i);

// The flat grounds the type stands on, where there are any: the 4-connected areas of one grey
// that hold at least kLeastGroundFlat flat pixels and cover at least kLeastGroundArea x h^2
// pixels (a window, a title bar, a button's face, a selection's band; not a frame's thin line,
// nor a letter's stroke). A pixel of a ground is its own ground. Any other pixel looks along
// its row and its column, up to `reach` pixels each way, for the grounds whose box holds it,
// and stands on the innermost one (the smallest box): the letters of a selection stand on its
// band even where they touch its edge, with the window's white beside it. A pixel with no
// ground in reach keeps the median ground.
void EnclosingGrounds(const std::vector<uint8_t>& grey, const std::vector<uint8_t>& flat,
                      int32_t width, int32_t height, int32_t reach, double h,
                      std::vector<uint8_t>* ground, std::vector<uint8_t>* found) {
  const size_t pixels = grey.size(), w = size_t(width);
  std::vector<int32_t> parent(pixels);
  for (size_t i = 0; i < pixels; ++i) parent[i] = int32_t(i);
  const auto join = [&](size_t a, size_t b) {
    const int32_t ra = Root(parent, int32_t(a)), rb = Root(parent, int32_t(b));
    if (ra != rb) parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * w + size_t(x);
      if (x + 1 < width && grey[at + 1] == grey[at]) join(at, at + 1);
      if (y + 1 < height && grey[at + w] == grey[at]) join(at, at + w);
    }
  }
  struct Area {
    int64_t pixels = 0, flat = 0;
    uint8_t grey = 0;
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  };
  std::vector<int32_t> root(pixels);
  // Area 0 is a placeholder, so that 0 can mean no area yet in area_of and no ground found in
  // best.
  std::vector<Area> areas(pixels > 0 ? 1 : 0);
  std::vector<int32_t> area_of(pixels, 0);  // the area's number for each root, 0 unset
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * w + size_t(x);
      const int32_t r = Root(parent, int32_t(at));
      if (area_of[size_t(r)] == 0) {
        area_of[size_t(r)] = int32_t(areas.size());
        areas.emplace_back();
        areas.back().grey = grey[at];
      }
      const int32_t id = area_of[size_t(r)];
      root[at] = id;
      Area& a = areas[size_t(id)];
      ++a.pixels;
      a.left = std::min(a.left, x);
      a.top = std::min(a.top, y);
      a.right = std::max(a.right, x);
      a.bottom = std::max(a.bottom, y);
      a.flat += flat[at];
    }
  }
  std::vector<bool> is_ground(areas.size(), false);
  for (size_t i = 1; i < areas.size(); ++i) {
    is_ground[i] =
        areas[i].flat >= kLeastGroundFlat && double(areas[i].pixels) >= kLeastGroundArea * h * h;
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * w + size_t(x);
      if (is_ground[size_t(root[at])]) {
        (*ground)[at] = grey[at];
        (*found)[at] = 1;
        continue;
      }
      int32_t best = 0;
      int64_t best_size = INT64_MAX;
      // Returns true at the first ground met, whether or not its box holds the pixel, and so ends
      // the search in that direction. A 100 x 20 band measures 2000 against 240000 for a 600 x 400
      // window, so the band wins where both hold the pixel; of equal boxes the one met first
      // stays.
      const auto look = [&](int32_t nx, int32_t ny) {
        const int32_t id = root[size_t(ny) * w + size_t(nx)];
        if (!is_ground[size_t(id)]) return false;
        const Area& a = areas[size_t(id)];
        if (x >= a.left && x <= a.right && y >= a.top && y <= a.bottom) {
          const int64_t size = int64_t(a.right - a.left + 1) * int64_t(a.bottom - a.top + 1);
          if (size < best_size) {
            best_size = size;
            best = id;
          }
        }
        return true;  // the first ground that way is as far as it looks
      };
      for (int32_t d = 1; d <= reach && x - d >= 0; ++d)
        if (look(x - d, y)) break;
      for (int32_t d = 1; d <= reach && x + d < width; ++d)
        if (look(x + d, y)) break;
      for (int32_t d = 1; d <= reach && y - d >= 0; ++d)
        if (look(x, y - d)) break;
      for (int32_t d = 1; d <= reach && y + d < height; ++d)
        if (look(x, y + d)) break;
      if (best > 0) {
        (*ground)[at] = areas[size_t(best)].grey;
        (*found)[at] = 1;
      }
    }
  }
}

// The median ground of the pixels that have none yet: the running medians over every row when
// many have none (a photo, a gradient), else each one's own square counted alone.
void MedianGrounds(const std::vector<uint8_t>& grey, const std::vector<uint8_t>& flat,
                   int32_t width, int32_t height, int32_t r, const std::vector<uint8_t>& found,
                   std::vector<uint8_t>* ground, const std::function<bool()>& cancelled) {
  const size_t missing = size_t(std::count(found.begin(), found.end(), uint8_t{0}));
  if (missing == 0) return;
  // The running medians cost the same however few pixels need them, so they are used above a
  // quarter: of 1000 pixels, 251 missing go this way, 250 the other. Both ways give the same
  // median.
  if (missing * 4 > found.size()) {
    const std::vector<uint8_t> medians = MedianGround(grey, flat, width, height, r, cancelled);
    // Cancelled: ground is left incomplete, and FindMarks asks cancelled again before it uses it.
    if (medians.empty()) return;
    for (size_t i = 0; i < found.size(); ++i) {
      if (!found[i]) (*ground)[i] = medians[i];
    }
    return;
  }
  std::vector<uint8_t> flats, all;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      if (found[at]) continue;
      flats.clear();
      all.clear();
      for (int32_t sy = std::max(0, y - r); sy <= std::min(height - 1, y + r); ++sy) {
        for (int32_t sx = std::max(0, x - r); sx <= std::min(width - 1, x + r); ++sx) {
          const size_t s = size_t(sy) * size_t(width) + size_t(sx);
          all.push_back(grey[s]);
          if (flat[s]) flats.push_back(grey[s]);
        }
      }
      // At least the pixel itself is in all, so the choice is never empty and size() - 1 does not
      // wrap.
      std::vector<uint8_t>& values = flats.empty() ? all : flats;
      // The lower median, as the running medians take it.
      const auto middle = values.begin() + ptrdiff_t((values.size() - 1) / 2);
      std::nth_element(values.begin(), middle, values.end());
      (*ground)[at] = *middle;
    }
  }
}

// Disjoint sets of pixels, joined as marks are found.
int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[size_t(i)] != i) {
    // Points i at its grandparent on the way up, so long chains shorten as they are walked. This
    // is why a lookup needs parent writable.
    parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    i = parent[size_t(i)];
  }
  return i;
}

// One past the last row, as Right is for columns: a box at 10 of height 5 ends at 15, and its last
// row is 14.
int32_t Bottom(const PixelBox& box) {
  return box.top + box.height;
}
int32_t Right(const PixelBox& box) {
  return box.left + box.width;
}
bool Holds(const PixelBox& outer, const PixelBox& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && Right(inner) <= Right(outer) &&
         Bottom(inner) <= Bottom(outer);
}
PixelBox Joined(const PixelBox& a, const PixelBox& b) {
  const int32_t left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  return {left, top, std::max(Right(a), Right(b)) - left, std::max(Bottom(a), Bottom(b)) - top};
}

}  // namespace

PictureLabels::PictureLabels(const Pix* picture, double letter_height,
                             const std::function<bool()>& cancelled) {
  FindMarks(picture, letter_height, cancelled);
  // FindMarks returns early when cancelled, so this asks again and gives up marks that may be
  // unfinished.
  if (cancelled() || marks_.empty()) {
    marks_.clear();
    return;
  }
  Classify();
  // Classify sets a type height only when some mark has the size and contrast of a letter; without
  // one there is nothing to measure gaps by.
  if (type_height_ > 0.0) Group();
}

void PictureLabels::FindMarks(const Pix* picture, double letter_height,
                              const std::function<bool()>& cancelled) {
  Pix* source = const_cast<Pix*>(picture);  // Leptonica's getters take no const
  if (source == nullptr || pixGetDepth(source) != 32) return;
  width_ = pixGetWidth(source);
  height_ = pixGetHeight(source);
  const size_t pixels = size_t(width_) * size_t(height_);
  std::vector<uint8_t> grey(pixels);
  const size_t words_per_line = size_t(pixGetWpl(source));
  for (int32_t y = 0; y < height_; ++y) {
    const uint32_t* line = pixGetData(source) + size_t(y) * words_per_line;
    uint8_t* out = grey.data() + size_t(y) * size_t(width_);
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t p = line[x];
      // Red, green and blue lie from the top byte down. The weights 77, 150 and 29 add up to 256,
      // so the shift divides by their sum and white stays 255.
      out[x] = uint8_t(((p >> 24) * 77u + (p >> 16 & 0xFF) * 150u + (p >> 8 & 0xFF) * 29u) >> 8);
    }
  }
  // A letter height of 9 gives 5.4 and so 5; 2 gives 1, raised to 2; 20 gives 12, held to 8. This
  // is both the half side of the median's square and how far EnclosingGrounds looks.
  const int32_t r =
      letter_height > 0.0 ? std::clamp(int32_t(std::lround(0.6 * letter_height)), 2, 8) : 5;
  const std::vector<uint8_t> flat = FlatPixels(grey, width_, height_);
  std::vector<uint8_t> ground(pixels), found(pixels, 0);
  EnclosingGrounds(grey, flat, width_, height_, r, letter_height > 0.0 ? letter_height : 8.0,
                   &ground, &found);
  if (cancelled()) return;
  MedianGrounds(grey, flat, width_, height_, r, found, &ground, cancelled);
  if (cancelled()) return;
  ink_.resize(pixels);
  // The difference is taken without its sign, so light type on a dark ground is ink as much as
  // dark on light: grey 60 on 200 gives 140, and 255 on 80 gives 175.
  for (size_t i = 0; i < pixels; ++i) ink_[i] = uint8_t(std::abs(int(grey[i]) - int(ground[i])));

  // The marks: each pixel of ink joined to its inked neighbours above and to the left.
  mark_of_.assign(pixels, -1);
  // One entry for each provisional set, not for each pixel; mark_of_ holds set numbers until the
  // measuring pass turns them into mark numbers.
  std::vector<int32_t> parent;
  for (int32_t y = 0; y < height_; ++y) {
    if (y % 64 == 0 && cancelled()) return;
    for (int32_t x = 0; x < width_; ++x) {
      const size_t at = size_t(y) * size_t(width_) + size_t(x);
      if (ink_[at] < kLeastInk) continue;
      int32_t set = -1;
      const auto join = [&](int32_t nx, int32_t ny) {
        if (nx < 0 || ny < 0 || nx >= width_) return;
        const int32_t other = mark_of_[size_t(ny) * size_t(width_) + size_t(nx)];
        if (other < 0) return;
        if (set < 0) {
          set = Root(parent, other);
        } else {
          // The two arms of a V start as sets 0 and 1; the pixel where they meet finds both, and 1
          // gets 0 as its parent.
          const int32_t a = Root(parent, set), b = Root(parent, other);
          if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
          set = std::min(a, b);
        }
      };
      // These four neighbours have been visited already; the other four will look back at this
      // pixel in their turn. Diagonals count, so thin slanted strokes stay whole.
      join(x - 1, y);
      join(x - 1, y - 1);
      join(x, y - 1);
      join(x + 1, y - 1);
      if (set < 0) {
        set = int32_t(parent.size());
        parent.push_back(set);
      }
      mark_of_[at] = set;
    }
  }
  // Each set's root numbered in order, and the marks measured.
  std::vector<int32_t> number(parent.size(), -1);
  for (size_t i = 0; i < parent.size(); ++i) {
    const int32_t root = Root(parent, int32_t(i));
    if (number[size_t(root)] < 0) {
      number[size_t(root)] = int32_t(marks_.size());
      marks_.emplace_back();
      marks_.back().box = {INT32_MAX, INT32_MAX, 0, 0};
    }
    number[i] = number[size_t(root)];
  }
  std::vector<int32_t> right(marks_.size(), -1), bottom(marks_.size(), -1);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const size_t at = size_t(y) * size_t(width_) + size_t(x);
      if (mark_of_[at] < 0) continue;
      const int32_t id = number[size_t(mark_of_[at])];
      // Each pixel is rewritten just once: a second pass would take mark numbers for set numbers.
      mark_of_[at] = id;
      Mark& mark = marks_[size_t(id)];
      mark.box.left = std::min(mark.box.left, x);
      mark.box.top = std::min(mark.box.top, y);
      right[size_t(id)] = std::max(right[size_t(id)], x);
      bottom[size_t(id)] = std::max(bottom[size_t(id)], y);
      ++mark.area;
      mark.contrast = std::max(mark.contrast, ink_[at]);
    }
  }
  for (size_t i = 0; i < marks_.size(); ++i) {
    marks_[i].box.width = right[i] - marks_[i].box.left + 1;
    marks_[i].box.height = bottom[i] - marks_[i].box.top + 1;
  }
}

void PictureLabels::Classify() {
  std::vector<int32_t> heights;
  for (const Mark& mark : marks_) {
    if (mark.contrast < kLeastContrast) continue;
    const int32_t h = mark.box.height;
    if (h >= 4 && h <= 64 && mark.box.width <= 3 * h) heights.push_back(h);
  }
  if (heights.empty()) return;
  std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() / 2), heights.end());
  const double h = heights[heights.size() / 2];
  type_height_ = h;

  const double thin = std::max(2.0, h / 4);
  for (Mark& mark : marks_) {
    if (mark.contrast < kLeastContrast) continue;
    const PixelBox& box = mark.box;
    const double filled = double(mark.area) / (double(box.width) * double(box.height));
    // Rules are tested before height, as an upright rule could also pass for something taller than
    // a letter. With h = 9 thin is 2.25, so a mark 2 wide and 18 high is a rule.
    if ((box.height <= thin && box.width >= 2 * h) || (box.width <= thin && box.height >= 2 * h)) {
      mark.kind = Kind::kRule;
    } else if (box.height > kMostLetterHeight * h) {
      // The share filled tells an outline from a solid shape: a 1-pixel outline of 20 x 20 has 76
      // of 400 pixels, 0.19.
      mark.kind = filled < kLeastFilled ? Kind::kFrame : Kind::kPicture;
    } else if (filled >= kLeastFilled && box.height >= kLeastPictureHeight * h) {
      mark.kind = Kind::kPicture;
    } else if (filled >= kLeastSolid && std::max(box.width, box.height) >= h / 2 &&
               4 * box.width >= 3 * box.height && 3 * box.width <= 4 * box.height &&
               Round(box, mark.contrast)) {
      // Width to height must lie between 3:4 and 4:3: 6 x 8 passes, as 4 * 6 >= 3 * 8, and 5 x 8
      // does not.
      mark.kind = Kind::kDot;  // unless a letter stands close beside it (below)
    } else {
      // With h = 9 the limit is 4.5, so a mark 5 high is a letter and one 4 high, such as the dot
      // of an i, a speck.
      mark.kind = box.height >= h / 2 ? Kind::kLetter : Kind::kSpeck;
    }
  }
  // A dot with a letter close beside it, on its line, is a letter of a word (a small bold s,
  // e or o is as round and as filled as a bullet); a bullet stands apart.
  const double apart = kDotApart * h;
  for (Mark& dot : marks_) {
    if (dot.kind != Kind::kDot) continue;
    // A picture unless the search below makes it a letter, so no kDot is left after the loop. Of
    // two dots side by side, the first sees the second as a dot and becomes a letter, and the
    // second then sees that letter and becomes one too.
    dot.kind = Kind::kPicture;
    for (const Mark& other : marks_) {
      if (other.kind != Kind::kLetter && other.kind != Kind::kDot) continue;
      if (&other == &dot) continue;
      const int32_t overlap =
          std::min(Bottom(dot.box), Bottom(other.box)) - std::max(dot.box.top, other.box.top);
      const int32_t gap =
          std::max(other.box.left - Right(dot.box), dot.box.left - Right(other.box));
      if (2 * overlap >= std::min(dot.box.height, other.box.height) && gap < apart) {
        dot.kind = Kind::kLetter;
        break;
      }
    }
  }
}

bool PictureLabels::Round(const PixelBox& box, int contrast) const {
  for (const int32_t y : {box.top, box.top + box.height - 1}) {
    for (const int32_t x : {box.left, box.left + box.width - 1}) {
      // One corner with half the mark's strongest ink or more rules out a round shape: at contrast
      // 200, ink of 100 fails and 99 passes.
      if (2 * ink_[size_t(y) * size_t(width_) + size_t(x)] >= contrast) return false;
    }
  }
  return true;
}

void PictureLabels::Group() {
  const double h = type_height_;
  std::vector<int32_t> letters, specks;
  for (size_t i = 0; i < marks_.size(); ++i) {
    if (marks_[i].kind == Kind::kLetter) letters.push_back(int32_t(i));
    if (marks_[i].kind == Kind::kSpeck) specks.push_back(int32_t(i));
  }
  const auto by_place = [&](int32_t a, int32_t b) {
    const PixelBox &p = marks_[size_t(a)].box, &q = marks_[size_t(b)].box;
    return p.left != q.left ? p.left < q.left : p.top < q.top;
  };
  // From left to right, so a label grows at its right end and the gap below need only be measured
  // from there.
  std::sort(letters.begin(), letters.end(), by_place);

  std::vector<PixelBox> boxes;
  for (const int32_t id : letters) {
    const PixelBox& box = marks_[size_t(id)].box;
    int32_t best = -1;
    int32_t best_overlap = 0;
    for (size_t l = 0; l < boxes.size(); ++l) {
      const PixelBox& label = boxes[l];
      const int32_t gap = box.left - Right(label);
      if (gap > kLabelGap * h) continue;
      const int32_t overlap = std::min(Bottom(box), Bottom(label)) - std::max(box.top, label.top);
      // The overlap must be at least half the lower box's height: heights 10 and 8 need 4 rows. Of
      // several labels that qualify, the one with the most overlap is taken, the earlier on a tie.
      if (2 * overlap < std::min(box.height, label.height) || overlap <= best_overlap) continue;
      best = int32_t(l);
      best_overlap = overlap;
    }
    if (best < 0) {
      best = int32_t(boxes.size());
      boxes.push_back(box);
      label_marks_.emplace_back();
    } else {
      boxes[size_t(best)] = Joined(boxes[size_t(best)], box);
    }
    marks_[size_t(id)].label = best;
    label_marks_[size_t(best)].push_back(id);
  }
  const int32_t grow = int32_t(std::lround(h / 2));
  for (const int32_t id : specks) {
    const PixelBox& box = marks_[size_t(id)].box;
    const int32_t x = box.left + box.width / 2, y = box.top + box.height / 2;
    int32_t best = -1;
    int64_t best_distance = INT64_MAX;
    for (size_t l = 0; l < boxes.size(); ++l) {
      const PixelBox& label = boxes[l];
      if (x < label.left - grow || x >= Right(label) + grow || y < label.top - grow ||
          y >= Bottom(label) + grow) {
        continue;
      }
      const int64_t dx = std::max({label.left - x, x - Right(label), 0});
      const int64_t dy = std::max({label.top - y, y - Bottom(label), 0});
      if (dx * dx + dy * dy < best_distance) {
        best_distance = dx * dx + dy * dy;
        best = int32_t(l);
      }
    }
    if (best < 0) continue;
    marks_[size_t(id)].label = best;
    label_marks_[size_t(best)].push_back(id);
  }
  // The boxes grow only after all specks are placed, so one speck cannot bring another into reach.
  for (size_t l = 0; l < boxes.size(); ++l) {
    for (const int32_t id : label_marks_[l]) boxes[l] = Joined(boxes[l], marks_[size_t(id)].box);
  }

  // Framed: within a frame (or a picture's hollow) no higher than a few lines of type.
  std::vector<Label> labels(boxes.size());
  for (size_t l = 0; l < boxes.size(); ++l) {
    labels[l].box = boxes[l];
    labels[l].marks = int32_t(label_marks_[l].size());
    std::vector<PixelBox> shapes;
    for (const int32_t id : label_marks_[l]) {
      if (marks_[size_t(id)].kind == Kind::kLetter) shapes.push_back(marks_[size_t(id)].box);
    }
    std::sort(shapes.begin(), shapes.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.left < b.left; });
    labels[l].spaced = shapes.size() >= 2;
    for (size_t k = 1; k < shapes.size(); ++k) {
      if (shapes[k].left - Right(shapes[k - 1]) < kSpacedApart * h) labels[l].spaced = false;
    }
    for (const int32_t id : label_marks_[l])
      labels[l].letters += marks_[size_t(id)].kind == Kind::kLetter;
    for (const Mark& mark : marks_) {
      if (mark.kind == Kind::kFrame && mark.box.height <= kMostFrameHeight * h &&
          Holds(mark.box, boxes[l])) {
        labels[l].framed = true;
        break;
      }
    }
  }

  // Reading order: rows from the top, each from the left.
  std::vector<size_t> order(labels.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const PixelBox &p = labels[a].box, &q = labels[b].box;
    return p.top != q.top ? p.top < q.top : p.left < q.left;
  });
  int32_t row = -1;
  PixelBox row_first;
  for (const size_t l : order) {
    const PixelBox& box = labels[l].box;
    const int32_t middle = box.top + box.height / 2;
    // A row is measured by its first label, the topmost: if that covers rows 100 to 111, a box 12
    // high at 104 has its middle at 110 and joins, while one at 108 has 114 and starts a row.
    // Comparing with the first alone keeps a staircase of labels from running into one row.
    if (row < 0 || middle >= Bottom(row_first)) {
      ++row;
      row_first = box;
    }
    labels[l].row = row;
  }
  // The first sort went by top, so a label one pixel higher could come before its left neighbour;
  // now that the rows are known, left decides within them.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return labels[a].row != labels[b].row ? labels[a].row < labels[b].row
                                          : labels[a].box.left < labels[b].box.left;
  });
  std::vector<std::vector<int32_t>> marks_in_order;
  for (const size_t l : order) {
    // Until now label counted the boxes as they were made; it becomes the place in labels_, which
    // Copy compares with its index. label_marks_ is put in the same order.
    for (const int32_t id : label_marks_[l]) marks_[size_t(id)].label = int32_t(labels_.size());
    labels_.push_back(labels[l]);
    marks_in_order.push_back(std::move(label_marks_[l]));
  }
  label_marks_ = std::move(marks_in_order);
}

LabelCopy PictureLabels::Copy(size_t index) const {
  const Label& label = labels_[index];
  const int32_t margin = int32_t(std::lround(kLabelMargin * type_height_));
  LabelCopy copy;
  copy.box.left = std::max(0, label.box.left - margin);
  copy.box.top = std::max(0, label.box.top - margin);
  copy.box.width = std::min(width_, Right(label.box) + margin) - copy.box.left;
  copy.box.height = std::min(height_, Bottom(label.box) + margin) - copy.box.top;
  copy.grey.assign(size_t(copy.box.width) * size_t(copy.box.height), 255);
  // Starts at 1 so the division below never has a zero.
  int32_t contrast = 1;
  for (const int32_t id : label_marks_[index]) {
    contrast = std::max<int32_t>(contrast, marks_[size_t(id)].contrast);
  }
  const auto own = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const int32_t id = mark_of_[size_t(y) * size_t(width_) + size_t(x)];
    return id >= 0 && marks_[size_t(id)].label == int32_t(index);
  };
  for (int32_t y = 0; y < copy.box.height; ++y) {
    for (int32_t x = 0; x < copy.box.width; ++x) {
      const int32_t px = copy.box.left + x, py = copy.box.top + y;
      bool near = false;
      // Takes in the label's own pixels and those touching them. A touching pixel of kLeastInk or
      // more belongs to the same mark, as FindMarks joined them, so this adds just the faint rim
      // of the letters and no other label's marks.
      for (int32_t dy = -1; dy <= 1 && !near; ++dy) {
        for (int32_t dx = -1; dx <= 1 && !near; ++dx) near = own(px + dx, py + dy);
      }
      if (!near) continue;
      const int32_t ink = ink_[size_t(py) * size_t(width_) + size_t(px)];
      // The label's strongest ink becomes black whatever its contrast: at 150, ink of 150 gives 0,
      // 75 gives 128 and none gives 255.
      copy.grey[size_t(y) * size_t(copy.box.width) + size_t(x)] =
          uint8_t(255 - std::min(255, ink * 255 / contrast));
    }
  }
  return copy;
}

// The boxes are in the picture's pixels and without specks, as ReadLabels counts them under a
// word's box: the small dot of an i is not a second shape.
std::vector<PixelBox> PictureLabels::LetterBoxes(size_t index) const {
  std::vector<PixelBox> boxes;
  for (const int32_t id : label_marks_[index]) {
    if (marks_[size_t(id)].kind == Kind::kLetter) boxes.push_back(marks_[size_t(id)].box);
  }
  return boxes;
}
