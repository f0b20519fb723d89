// Exploring a picture without a window: the grid, the cursor's moves, the zoom, where the sound
// starts from the cursor, and what Describe says.
#include "viewer/explore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/colour_name.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/scan.h"
#include "tests/support/test_support.h"

namespace {

// A cell's colour worked out from the picture: the mean of each channel over the pixels the cell
// covers (columns floor(i * w / W) ... floor((i + 1) * w / W) - 1, rows likewise), half up.
uint32_t CellMean(const Image& picture, int columns, int rows, int column, int row) {
  const int64_t x0 = int64_t(column) * picture.width / columns;
  const int64_t x1 = int64_t(column + 1) * picture.width / columns;
  const int64_t y0 = int64_t(row) * picture.height / rows;
  const int64_t y1 = int64_t(row + 1) * picture.height / rows;
  uint64_t sum[3] = {0, 0, 0}, count = 0;
  for (int64_t y = y0; y < y1; ++y) {
    for (int64_t x = x0; x < x1; ++x) {
      const uint32_t pixel = picture.at(int32_t(x), int32_t(y));
      sum[0] += (pixel >> 16) & 0xFF, sum[1] += (pixel >> 8) & 0xFF, sum[2] += pixel & 0xFF;
      ++count;
    }
  }
  return Rgb(uint32_t((sum[0] + count / 2) / count), uint32_t((sum[1] + count / 2) / count),
             uint32_t((sum[2] + count / 2) / count));
}

// A picture of blocks of colours, each `count` pixels: one row, or rows of ten for a hundred.
// Either fits 64 x 64, so every pixel is a cell of its own.
ImagePtr Blocks(const std::vector<std::pair<uint32_t, int>>& blocks) {
  std::vector<uint32_t> pixels;
  for (const auto& [colour, count] : blocks) pixels.insert(pixels.end(), size_t(count), colour);
  const int width = pixels.size() <= 64 ? int(pixels.size()) : 10;
  return MakeImage(width, int(pixels.size()) / width,
                   [&](int x, int y) { return pixels[size_t(y * width + x)]; });
}

}  // namespace

TEST(Explore, TheGridFitsThePictureAndAveragesItsCells) {
  const ImagePtr photo = NoiseImage(1000, 500, 11);
  const ImagePtr small = NoiseImage(4, 3, 12);
  struct Case {
    const Image* picture;
    int zooms;  // from G = 16: + finer, - coarser
    int columns, rows;
  } cases[] = {
      {photo.get(), 0, 16, 8},    {photo.get(), -1, 8, 4}, {photo.get(), 3, 128, 64},
      {photo.get(), 4, 256, 128}, {small.get(), 0, 4, 3},  {small.get(), 2, 4, 3},
  };
  for (const Case& c : cases) {
    Explorer explorer;
    explorer.SetPicture(c.picture);
    for (int z = 0; z < std::abs(c.zooms); ++z) ASSERT_TRUE(explorer.Zoom(c.zooms > 0));
    ASSERT_EQ(explorer.columns(), c.columns) << c.zooms;
    ASSERT_EQ(explorer.rows(), c.rows) << c.zooms;
    for (int row = 0; row < c.rows; ++row) {
      for (int column = 0; column < c.columns; ++column) {
        ASSERT_EQ(explorer.CellColour(column, row),
                  CellMean(*c.picture, c.columns, c.rows, column, row))
            << column << ", " << row << " of " << c.columns << " x " << c.rows;
      }
    }
  }
  // G is kept from one picture to the next; the cursor starts at the top left.
  Explorer explorer;
  explorer.SetPicture(photo.get());
  ASSERT_TRUE(explorer.Zoom(true));
  ASSERT_TRUE(explorer.Move(CursorMove::kLastCell));
  const ImagePtr other = NoiseImage(640, 480, 13);
  explorer.SetPicture(other.get());
  EXPECT_EQ(explorer.grid(), 32);
  EXPECT_EQ(explorer.GridText(), "32 by 24 cells");
  EXPECT_EQ(explorer.column(), 0);
  EXPECT_EQ(explorer.row(), 0);

  explorer.SetPicture(nullptr);
  EXPECT_TRUE(explorer.empty());
  EXPECT_FALSE(explorer.Move(CursorMove::kRight));
}

TEST(Explore, TheCursorMovesAndStopsAtTheBorder) {
  const ImagePtr picture = NoiseImage(10, 9, 14);  // 10 x 9 cells; a page is 2 rows
  Explorer explorer;
  explorer.SetPicture(picture.get());
  struct Step {
    CursorMove move;
    bool moved;
    int column, row;
  } steps[] = {
      {CursorMove::kLeft, false, 0, 0},     {CursorMove::kUp, false, 0, 0},
      {CursorMove::kRight, true, 1, 0},     {CursorMove::kDown, true, 1, 1},
      {CursorMove::kRowEnd, true, 9, 1},    {CursorMove::kRight, false, 9, 1},
      {CursorMove::kRowEnd, false, 9, 1},   {CursorMove::kRowStart, true, 0, 1},
      {CursorMove::kPageDown, true, 0, 3},  {CursorMove::kPageDown, true, 0, 5},
      {CursorMove::kPageDown, true, 0, 7},  {CursorMove::kPageDown, true, 0, 8},  // the border
      {CursorMove::kPageDown, false, 0, 8}, {CursorMove::kDown, false, 0, 8},
      {CursorMove::kPageUp, true, 0, 6},    {CursorMove::kLastCell, true, 9, 8},
      {CursorMove::kLastCell, false, 9, 8}, {CursorMove::kFirstCell, true, 0, 0},
      {CursorMove::kPageUp, false, 0, 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(explorer.Move(step.move), step.moved) << int(step.move);
    EXPECT_EQ(explorer.column(), step.column) << int(step.move);
    EXPECT_EQ(explorer.row(), step.row) << int(step.move);
  }
  // A grid of three rows still pages by one.
  const ImagePtr flat = NoiseImage(5, 3, 15);
  explorer.SetPicture(flat.get());
  EXPECT_TRUE(explorer.Move(CursorMove::kPageDown));
  EXPECT_EQ(explorer.row(), 1);
}

TEST(Explore, ZoomKeepsTheCursorOverTheSamePoint) {
  const ImagePtr picture = NoiseImage(640, 480, 16);
  Explorer explorer;
  explorer.SetPicture(picture.get());
  for (int i = 0; i < 5; ++i) explorer.Move(CursorMove::kRight);
  for (int i = 0; i < 7; ++i) explorer.Move(CursorMove::kDown);
  struct Step {
    bool finer, changed;
    int columns, rows, column, row;
  } steps[] = {
      {true, true, 32, 24, 11, 15},  // floor(11 * 32 / 32), floor(15 * 24 / 24)
      {true, true, 64, 48, 23, 31},
      {false, true, 32, 24, 11, 15},  // floor(47 * 32 / 128), floor(63 * 24 / 96)
      {false, true, 16, 12, 5, 7},
      {false, true, 8, 6, 2, 3},   // floor(11 * 8 / 32), floor(15 * 6 / 24)
      {false, false, 8, 6, 2, 3},  // 8 is the coarsest
      {true, true, 16, 12, 5, 7},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(explorer.Zoom(step.finer), step.changed);
    EXPECT_EQ(explorer.columns(), step.columns);
    EXPECT_EQ(explorer.rows(), step.rows);
    EXPECT_EQ(explorer.column(), step.column) << step.columns;
    EXPECT_EQ(explorer.row(), step.row) << step.columns;
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(explorer.Zoom(true));
  EXPECT_EQ(explorer.grid(), kFinestGrid);
  EXPECT_FALSE(explorer.Zoom(true));
  // The point stays on the picture in every grid: the last cell stays the last.
  explorer.Move(CursorMove::kLastCell);
  while (explorer.Zoom(false)) {
    EXPECT_EQ(explorer.column(), explorer.columns() - 1);
    EXPECT_EQ(explorer.row(), explorer.rows() - 1);
  }
}

TEST(Explore, SaysTheCellsColourAndPlace) {
  const ImagePtr picture = MakeImage(32, 24, [](int x, int y) {
    return x < 16 ? Rgb(0, 0, 100) : y < 12 ? Rgb(255, 0, 0) : Rgb(192, 192, 192);
  });
  Explorer explorer;
  explorer.SetPicture(picture.get());
  EXPECT_EQ(explorer.GridText(), "16 by 12 cells");
  EXPECT_EQ(explorer.CursorText(), "dark blue, column 1, row 1");
  explorer.Move(CursorMove::kRowEnd);
  EXPECT_EQ(explorer.CursorText(), "red, column 16, row 1");
  explorer.Move(CursorMove::kLastCell);
  EXPECT_EQ(explorer.CursorText(), "light grey, column 16, row 12");
}

// Words of a dialog on a white 160 x 120 picture, whose 16 x 12 cells are 10 pixels square: a
// title, OK and Cancel side by side at the bottom right, and a line of fourteen small letters
// all in one cell.
std::vector<TextLine> DialogWords() {
  std::vector<TextLine> lines(3);
  lines[0].words = {{"Title", 20, 5, 40, 10}};  // centre (40, 10)
  lines[1].words = {{"OK", 100, 100, 4, 10},
                    {"Cancel", 105, 100, 4, 10}};  // (102, 105), (107, 105)
  for (char letter = 'a'; letter <= 'n'; ++letter)
    lines[2].words.push_back({std::string(1, letter), 50, 50, 1, 1});  // (50.5, 50.5)
  return lines;
}

TEST(Explore, CellsSayTheWordsWhoseCentreTheyHold) {
  const ImagePtr picture = MakeImage(160, 120, [](int, int) { return Rgb(255, 255, 255); });
  Explorer explorer;
  explorer.SetPicture(picture.get());
  EXPECT_FALSE(explorer.text_read());
  explorer.SetText(DialogWords());
  EXPECT_TRUE(explorer.text_read());

  // Column floor(centre x * W / P) + 1, row likewise, on each grid; words in reading order.
  struct Cell {
    int grid, column, row;
    const char* said;
  } cells[] = {
      {16, 4, 1, "white, Title, column 5, row 2"},
      {16, 10, 10, "white, OK Cancel, column 11, row 11"},
      {16, 5, 5, "white, a b c d e f g h and 6 more words, column 6, row 6"},
      {16, 6, 5, "white, column 7, row 6"},
      // A finer grid parts OK from Cancel; a coarser one puts the title's cell by itself.
      {32, 20, 21, "white, OK, column 21, row 22"},
      {32, 21, 21, "white, Cancel, column 22, row 22"},
      {32, 8, 2, "white, Title, column 9, row 3"},
      {8, 2, 0, "white, Title, column 3, row 1"},
      {8, 5, 5, "white, OK Cancel, column 6, row 6"},
  };
  for (const Cell& cell : cells) {
    while (explorer.grid() < cell.grid) explorer.Zoom(true);
    while (explorer.grid() > cell.grid) explorer.Zoom(false);
    EXPECT_EQ(explorer.CellText(cell.column, cell.row), cell.said);
  }

  // Nine words in a cell: one more than are said.
  std::vector<TextLine> nine(1);
  for (char letter = 'a'; letter <= 'i'; ++letter) nine[0].words.push_back({{letter}, 0, 0, 2, 2});
  explorer.SetText(nine);
  EXPECT_EQ(explorer.CellText(0, 0), "white, a b c d e f g h and 1 more word, column 1, row 1");

  // A word centred on the far edge is in the last cell; a new picture forgets the text.
  explorer.SetText({TextLine{{{"corner", 150, 110, 20, 20}}}});
  EXPECT_EQ(explorer.CellText(7, 5), "white, corner, column 8, row 6");
  explorer.SetPicture(picture.get());
  EXPECT_FALSE(explorer.text_read());
  EXPECT_EQ(explorer.CellText(7, 5), "white, column 8, row 6");
}

TEST(Explore, LinesAreWalkedInReadingOrder) {
  const ImagePtr picture = MakeImage(160, 120, [](int, int) { return Rgb(255, 255, 255); });
  Explorer explorer;
  explorer.SetPicture(picture.get());
  EXPECT_FALSE(explorer.ToLine(true));  // no text
  explorer.SetText({});
  EXPECT_TRUE(explorer.text_read());
  EXPECT_FALSE(explorer.has_lines());
  EXPECT_FALSE(explorer.ToLine(true));

  explorer.SetText(DialogWords());
  EXPECT_FALSE(explorer.ToLine(false));  // before the first line
  struct Step {
    bool next, moved;
    int column, row;
    const char* said;
  } steps[] = {
      {true, true, 4, 1, "Title, column 5, row 2"},
      {true, true, 10, 10, "OK Cancel, column 11, row 11"},
      {true, true, 5, 5, "a b c d e f g h i j k l m n, column 6, row 6"},
      {true, false, 5, 5, "a b c d e f g h i j k l m n, column 6, row 6"},  // past the last
      {false, true, 10, 10, "OK Cancel, column 11, row 11"},
      {false, true, 4, 1, "Title, column 5, row 2"},
      {false, false, 4, 1, "Title, column 5, row 2"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(explorer.ToLine(step.next), step.moved) << step.said;
    EXPECT_EQ(explorer.column(), step.column) << step.said;
    EXPECT_EQ(explorer.row(), step.row) << step.said;
    EXPECT_EQ(explorer.LineText(), step.said);
  }
  // On a finer grid the line's first word is found in its finer cell.
  explorer.Zoom(true);
  EXPECT_TRUE(explorer.ToLine(true));
  EXPECT_EQ(explorer.LineText(), "OK Cancel, column 21, row 22");
}

TEST(Explore, PlayingStartsAtTheRowOrColumnUnderTheCursor) {
  const ImagePtr picture = NoiseImage(640, 480, 17);
  Explorer explorer;
  explorer.SetPicture(picture.get());  // 16 x 12 cells
  for (int i = 0; i < 5; ++i) explorer.Move(CursorMove::kRight);
  for (int i = 0; i < 5; ++i) explorer.Move(CursorMove::kDown);

  SoundPlace samples;  // heard at Small: 320 x 240
  samples.style = kStyleSamples;
  samples.width = 320;
  samples.height = 240;
  EXPECT_EQ(explorer.StartSample(samples), 100u * 320);  // row floor(5 * 240 / 12)
  samples.width = 640;
  samples.height = 480;
  EXPECT_EQ(explorer.StartSample(samples), 200u * 640);

  const ScanShape shape = ScanShapeFor(640, 480, 22050);  // 85 columns of 344 samples
  SoundPlace scan;
  scan.style = kStyleScan;
  scan.width = shape.columns;
  scan.height = shape.rows;
  scan.column_length = shape.column_length;
  EXPECT_EQ(explorer.StartSample(scan), 26u * 344);  // column floor(5 * 85 / 16)
  explorer.Move(CursorMove::kFirstCell);
  EXPECT_EQ(explorer.StartSample(scan), 0u);
  EXPECT_EQ(explorer.StartSample(samples), 0u);
}

TEST(Explore, DescribeCountsColourFamilies) {
  const uint32_t blue = Rgb(0, 0, 255), light_blue = Rgb(135, 206, 235), dark_blue = Rgb(0, 0, 100);
  const uint32_t white = Rgb(255, 255, 255), green = Rgb(0, 200, 0), red = Rgb(220, 0, 0);
  const uint32_t black = Rgb(0, 0, 0), yellow = Rgb(230, 230, 0), brown = Rgb(139, 69, 19);
  struct Case {
    ImagePtr picture;
    const char* said;
  } cases[] = {
      // Light and dark blue count as blue; 13 of 100 left to families under a tenth.
      {Blocks({{blue, 25},
               {light_blue, 10},
               {dark_blue, 10},
               {white, 30},
               {green, 12},
               {red, 9},
               {yellow, 4}}),
       "Mostly blue (45 percent), then white (30 percent) and green (12 percent)."},
      {Blocks({{blue, 3},
               {white, 2},
               {red, 1},
               {green, 1},
               {yellow, 1},
               {brown, 1},
               {black, 1},
               {Rgb(0, 200, 200), 1},
               {Rgb(128, 0, 128), 1}}),
       "Mostly blue (25 percent), then white (17 percent)."},  // 3 and 2 of 12
      {Blocks({{blue, 16}, {white, 1}, {red, 1}, {green, 1}, {black, 1}}),
       "Mostly blue (80 percent)."},
      // A tenth exactly counts; ties go in the families' order; 12.5 rounds up.
      {Blocks({{white, 3}, {black, 3}, {blue, 1}, {red, 1}}),
       "Mostly black (38 percent), then white (38 percent) and red (13 percent)."},
      {Blocks({{brown, 9}, {blue, 1}}), "Mostly brown (90 percent), then blue (10 percent)."},
      {Blocks({{black, 1},
               {Rgb(128, 128, 128), 1},
               {white, 1},
               {red, 1},
               {Rgb(255, 140, 0), 1},
               {brown, 1},
               {yellow, 1},
               {green, 1},
               {Rgb(0, 200, 200), 1},
               {blue, 1},
               {Rgb(128, 0, 128), 1}}),
       "Many colours, none over a tenth."},  // 1 of 11 each
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeColours(*c.picture), c.said);

  // Counted on the grid that fits 64 x 64, whatever the exploring grid: 640 x 480 gives 64 x 48
  // cells, of which the top quarter (12 rows) is white.
  const ImagePtr sky = MakeImage(640, 480, [&](int, int y) { return y < 120 ? white : blue; });
  EXPECT_EQ(DescribeColours(*sky), "Mostly blue (75 percent), then white (25 percent).");
  const ImagePtr empty = MakeImage(0, 3, [](int, int) { return 0u; });
  EXPECT_EQ(DescribeColours(*empty), "The picture has no pixels.");
}

// Faces stand in the cells that hold their centres (one cut off by the picture's edge in the
// cell at that edge), said after the colour and before any words, and are walked by the grid's
// rows, then columns, then their centres, on every grid. 160 x 120 pixels: cells of 10 pixels.
TEST(Explore, FacesStandInTheirCellsAndAreWalkedInTheGridsOrder) {
  const ImagePtr picture = MakeImage(160, 120, [](int, int) { return Rgb(255, 255, 255); });
  Explorer explorer;
  explorer.SetPicture(picture.get());
  EXPECT_FALSE(explorer.faces_found());
  EXPECT_FALSE(explorer.ToFace(true));
  const FaceBox top_right{100, 0, 40, 40};  // centre (120, 20): large
  const FaceBox left{15, 45, 20, 20};       // centre (25, 55): medium
  const FaceBox left_higher{22, 50, 8, 8};  // centre (26, 54), the same cell: small
  const FaceBox cut{-15, 100, 30, 30};      // centre (0, 115): medium
  explorer.SetFaces({cut, left, top_right, left_higher});
  explorer.SetText({TextLine{{{"Exit", 118, 15, 4, 10}}}});
  EXPECT_TRUE(explorer.faces_found());
  EXPECT_EQ(explorer.CellText(12, 2), "white, face, Exit, column 13, row 3");
  EXPECT_EQ(explorer.CellText(2, 5), "white, 2 faces, column 3, row 6");
  EXPECT_EQ(explorer.CellText(0, 11), "white, face, column 1, row 12");
  EXPECT_EQ(explorer.CellText(1, 5), "white, column 2, row 6");

  EXPECT_FALSE(explorer.ToFace(false));  // before the first
  struct Step {
    bool next, moved;
    const char* said;
  } steps[] = {
      {true, true, "Face 1 of 4, large, column 13, row 3."},
      {true, true, "Face 2 of 4, small, column 3, row 6."},
      {true, true, "Face 3 of 4, medium, column 3, row 6."},
      {true, true, "Face 4 of 4, medium, column 1, row 12."},
      {true, false, "Face 4 of 4, medium, column 1, row 12."},  // past the last
      {false, true, "Face 3 of 4, medium, column 3, row 6."},
      {false, true, "Face 2 of 4, small, column 3, row 6."},
      {false, true, "Face 1 of 4, large, column 13, row 3."},
      {false, false, "Face 1 of 4, large, column 13, row 3."},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(explorer.ToFace(step.next), step.moved) << step.said;
    EXPECT_EQ(explorer.FaceText(), step.said);
  }
  EXPECT_EQ(explorer.column(), 12);
  EXPECT_EQ(explorer.row(), 2);

  // A coarser grid (8 by 6 cells of 20 pixels) keeps the face last gone to and the order.
  explorer.Zoom(false);
  EXPECT_EQ(explorer.CellText(1, 2), "white, 2 faces, column 2, row 3");
  EXPECT_TRUE(explorer.ToFace(true));
  EXPECT_EQ(explorer.FaceText(), "Face 2 of 4, small, column 2, row 3.");

  // Found, but none; a new picture forgets them.
  explorer.SetFaces({});
  EXPECT_TRUE(explorer.faces_found());
  EXPECT_FALSE(explorer.has_faces());
  EXPECT_FALSE(explorer.ToFace(true));
  EXPECT_EQ(explorer.CellText(1, 2), "white, column 2, row 3");
  explorer.SetFaces({top_right});
  explorer.SetPicture(picture.get());
  EXPECT_FALSE(explorer.faces_found());
  EXPECT_EQ(explorer.CellText(6, 1), "white, column 7, row 2");
}
