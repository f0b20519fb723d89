// Writing small PDF files by hand: pages of text in the standard Helvetica font and pages of a
// picture, for the tests' fixtures, the bad files among them, and the fuzzers' seeds. (The tests
// that read a word processor's PDF make theirs with Qt's PDF writer.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

// A line of Helvetica (WinAnsi: Latin-1 letters such as ß and ä), its baseline starting at (x, y)
// points from the page's bottom-left corner.
struct PdfText {
  double x = 72, y = 720, size = 12;
  std::string text;  // UTF-8, Latin-1 letters only
};

struct PdfPage {
  double width = 612, height = 792;  // the media box, in points
  int rotate = 0;                    // /Rotate, in degrees
  std::vector<PdfText> lines;
  // A picture drawn into the box (left, bottom, width, height), in points; none when null.
  const Image* picture = nullptr;
  double picture_left = 0, picture_bottom = 0, picture_width = 612, picture_height = 792;
};

struct PdfLayout {
  std::vector<PdfPage> pages;
  // What is wrong with the file, for the bad-file tests:
  bool password = false;       // encrypted with a password needed to open it
  int64_t declared_pages = 0;  // the page tree's /Count, when not 0
  int64_t declared_size = 0;   // the trailer's /Size, when not 0
  int64_t stray_object = 0;    // an empty object of this number after the others, when not 0
  size_t padding = 0;          // bytes of a comment after the header
};

std::vector<uint8_t> EncodePdf(const PdfLayout& layout);
