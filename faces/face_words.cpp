/*
 * Turns face boxes into one English sentence, deciding size, place and cut edges in whole numbers.
 * FacesSentence puts the boxes in TellingOrder, then walks the sorted list and merges neighbours
 * that agree in all three. Nothing is kept between calls, so the picture's width and height are
 * passed along each time and must be those of the picture the boxes were measured in.
 */
#include "faces/face_words.h"

#include <algorithm>
#include <tuple>

namespace {

// Takes twice the centre so that half pixels survive in integers: a face at x 90, 21 wide, in 300
// pixels gives 3 * 201 / 600 = 1, the middle. The clamp is for boxes whose centre lies outside the
// picture; a side of zero or less counts as the middle, which also avoids dividing by it.
int Third(int64_t doubled_centre, int64_t side) {
  if (side <= 0) return 1;
  return int(std::clamp<int64_t>(3 * doubled_centre / (2 * side), 0, 2));
}

// "the left edge", "the left and top edges", "the left, right and top edges".
std::string CutText(unsigned edges) {
  const std::vector<std::string> words = EdgeWords(edges);
  std::string text = "cut off by the ";
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text + (words.size() == 1 ? " edge" : " edges");
}

// "in the middle", "at the top right".
std::string AtPlace(FacePlace place) {
  return (place == FacePlace{1, 1} ? "in the " : "at the ") + std::string(PlaceWord(place));
}

}  // namespace

FaceSize SizeOf(const FaceBox& face, int32_t picture_width) {
  const int64_t width = face.width, side = picture_width;
  // The products are 64-bit, so wide boxes cannot overflow. In a picture 1000 pixels wide, 250 is
  // large, 249 and 100 are medium, 99 is small.
  if (4 * width >= side) return FaceSize::kLarge;
  if (10 * width >= side) return FaceSize::kMedium;
  return FaceSize::kSmall;
}

const char* SizeWord(FaceSize size) {
  switch (size) {
    case FaceSize::kLarge:
      return "large";
    case FaceSize::kMedium:
      return "medium";
    case FaceSize::kSmall:
      break;
  }
  return "small";
}

FacePlace PlaceOf(const FaceBox& face, int32_t picture_width, int32_t picture_height) {
  return {Third(2 * int64_t(face.x) + face.width, picture_width),
          Third(2 * int64_t(face.y) + face.height, picture_height)};
}

const char* PlaceWord(FacePlace place) {
  static const char* const kPlaces[3][3] = {{"top left", "top", "top right"},
                                            {"left", "middle", "right"},
                                            {"bottom left", "bottom", "bottom right"}};
  return kPlaces[std::clamp(place.row, 0, 2)][std::clamp(place.column, 0, 2)];
}

unsigned CutEdges(const FaceBox& face, int32_t picture_width, int32_t picture_height) {
  const int64_t width = picture_width, height = picture_height;
  const int64_t left = face.x, top = face.y;
  // These are the gaps left beyond the box, negative when it reaches past the edge, which then
  // passes the test below too. In 1000 pixels a gap of 20 counts as cut off (50 * 20 <= 1000), one
  // of 21 does not.
  const int64_t right = width - left - face.width, bottom = height - top - face.height;
  unsigned edges = 0;
  if (50 * left <= width) edges |= kLeftEdge;
  if (50 * right <= width) edges |= kRightEdge;
  if (50 * top <= height) edges |= kTopEdge;
  if (50 * bottom <= height) edges |= kBottomEdge;
  return edges;
}

std::vector<std::string> EdgeWords(unsigned edges) {
  std::vector<std::string> words;
  if (edges & kLeftEdge) words.push_back("left");
  if (edges & kRightEdge) words.push_back("right");
  if (edges & kTopEdge) words.push_back("top");
  if (edges & kBottomEdge) words.push_back("bottom");
  return words;
}

std::vector<FaceBox> TellingOrder(std::vector<FaceBox> faces, int32_t picture_width,
                                  int32_t picture_height) {
  const auto key = [&](const FaceBox& face) {
    const FacePlace place = PlaceOf(face, picture_width, picture_height);
    // FaceSize rises from small to large, so it is negated to put large faces first.
    return std::make_tuple(-int(SizeOf(face, picture_width)), place.row, place.column, face.x,
                           face.y);
  };
  // Faces with equal keys can differ only in width and height; being stable, the sort leaves them
  // in the order given.
  std::stable_sort(faces.begin(), faces.end(),
                   [&](const FaceBox& a, const FaceBox& b) { return key(a) < key(b); });
  return faces;
}

std::string FacesSentence(const std::vector<FaceBox>& faces, int32_t picture_width,
                          int32_t picture_height) {
  if (faces.empty()) return "";
  const auto cut = [&](const FaceBox& face) {
    const unsigned edges = CutEdges(face, picture_width, picture_height);
    return edges == 0 ? std::string() : ", " + CutText(edges);
  };
  const std::vector<FaceBox> told = TellingOrder(faces, picture_width, picture_height);
  if (told.size() == 1) {
    const FaceBox& face = told.front();
    return std::string("One face, ") + SizeWord(SizeOf(face, picture_width)) + ", " +
           AtPlace(PlaceOf(face, picture_width, picture_height)) + cut(face) + ".";
  }
  std::string text = std::to_string(told.size()) + " faces: ";
  for (size_t i = 0; i < told.size();) {
    // The faces alike that follow this one are told with it.
    const FaceBox& face = told[i];
    const FaceSize size = SizeOf(face, picture_width);
    const FacePlace place = PlaceOf(face, picture_width, picture_height);
    const unsigned edges = CutEdges(face, picture_width, picture_height);
    size_t alike = 1;
    // The cut edges are not part of the sort key, so a face cut off differently can stand between
    // two alike and split them into separate phrases.
    while (i + alike < told.size() && SizeOf(told[i + alike], picture_width) == size &&
           PlaceOf(told[i + alike], picture_width, picture_height) == place &&
           CutEdges(told[i + alike], picture_width, picture_height) == edges) {
      ++alike;
    }
    if (i > 0) text += ", ";
    text += alike == 1 ? std::string("a ") + SizeWord(size) + " one "
                       : std::to_string(alike) + " " + SizeWord(size) + " ones ";
    text += AtPlace(place) + cut(face);
    i += alike;
  }
  return text + ".";
}
