// Documents: a PDF's pages drawn and their text read, the sizes a PDF declares checked before
// Poppler sees it, the page's text laid out into lines and blocks, and a TIFF's pages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/open_document.h"
#include "document/page_text.h"
#include "document/pdf.h"
#include "image/writers/pdf_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "tests/support/test_support.h"

namespace {

DocumentPtr Open(const std::vector<uint8_t>& bytes) {
  return OpenDocumentBytes(std::make_shared<const FileBytes>(bytes));
}

ImagePtr PageOf(Document& document, int page) {
  std::unique_ptr<RowSource> rows = document.OpenPage(page);
  return rows ? ReadAllRows(*rows) : nullptr;
}

// Four blocks of colour, red, green, blue and black, left to right.
ImagePtr Blocks() {
  return MakeImage(4, 1, [](int x, int) {
    static const uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    return kColours[x];
  });
}

// A page of two lines of 24-point Helvetica, and a page of the picture of four colour blocks
// drawn over its whole width, turned by /Rotate 90.
std::vector<uint8_t> TwoPages(const Image& blocks) {
  PdfLayout layout;
  PdfPage text;
  text.lines = {{72, 720, 24, "Hello Straße"}, {72, 690, 24, "second line"}};
  PdfPage picture;
  picture.width = 400, picture.height = 100;
  picture.picture = &blocks;
  picture.picture_width = 400, picture.picture_height = 100;
  picture.rotate = 90;
  layout.pages = {text, picture};
  return EncodePdf(layout);
}

// A PDF's pages are drawn at 300 dots per inch, opaque, the page's rotation applied; a page of
// text holds its words, with their boxes in the page picture's pixels, and a page of a picture
// holds none.
TEST(PdfDocument, DrawsItsPagesAndReadsTheirText) {
  const ImagePtr blocks = Blocks();
  const DocumentPtr pdf = Open(TwoPages(*blocks));
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->kind(), Document::Kind::kPdf);
  EXPECT_EQ(pdf->page_count(), 2);
  EXPECT_TRUE(pdf->has_pages());

  std::unique_ptr<RowSource> rows = pdf->OpenPage(0);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->width(), 2550);  // 8.5 inches
  EXPECT_EQ(rows->height(), 3300);
  EXPECT_EQ(rows->y_resolution(), 300);
  const ImagePtr letter = ReadAllRows(*rows);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->at(10, 10), 0xFFFFFFu);  // white paper, its alpha gone

  const std::optional<PageText> text = pdf->TextOfPage(0);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->text, "Hello Straße\nsecond line\n");
  ASSERT_EQ(text->lines.size(), 2u);
  ASSERT_EQ(text->lines[0].words.size(), 2u);
  const TextWord& hello = text->lines[0].words[0];
  EXPECT_EQ(hello.text, "Hello");
  // Its baseline at 72 points from the left and 792 - 720 = 72 points from the top: 300 pixels.
  EXPECT_NEAR(hello.left, 300, 3);
  EXPECT_LT(hello.top, 300);
  EXPECT_GT(hello.top + hello.height, 300);
  // The ink of the word is inside its box.
  bool ink = false;
  for (int y = hello.top; y < hello.top + hello.height; ++y) {
    for (int x = hello.left; x < hello.left + hello.width; ++x)
      ink = ink || letter->at(x, y) < 0x808080;
  }
  EXPECT_TRUE(ink);

  const ImagePtr turned = PageOf(*pdf, 1);
  ASSERT_NE(turned, nullptr);
  // 400 x 100 points turned a quarter clockwise: 417 x 1667 pixels, the blocks from the top.
  EXPECT_EQ(turned->width, 417);
  EXPECT_EQ(turned->height, 1667);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
  for (int block = 0; block < 4; ++block) {
    SCOPED_TRACE(block);
    EXPECT_EQ(turned->at(208, 208 + block * 417), colours[block]);
  }
  EXPECT_FALSE(pdf->TextOfPage(1).has_value());
  EXPECT_EQ(pdf->OpenPage(2), nullptr);
}

// The resolution: 300 dots per inch, or the largest whole number of dots per inch at which the
// page has at most 2^28 pixels.
TEST(PdfDocument, DrawsAPageTooLargeForTheCapAtTheResolutionThatFits) {
  const struct {
    double width, height;
    int dpi;
  } cases[] = {
      {612, 792, 300},     // a letter
      {1, 1, 300},         // a point
      {3370, 4768, 294},   // 2A0: 14,042 x 19,867 pixels at 300 dpi, 279 million; 294 fits
      {14400, 14400, 81},  // the largest page: 16,200 pixels a side at 81 dpi, 16,400 at 82
      {14400, 1, 300},     // a strip
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(PageResolution(c.width, c.height), c.dpi);
  }
}

// What a PDF declares: every object number or count it writes where Poppler takes one.
TEST(PdfDocument, FindsTheLargestObjectNumberItDeclares) {
  const struct {
    const char* text;
    uint64_t largest;
  } cases[] = {
      {"%PDF-1.7\n1 0 obj\n<< >>\nendobj\n", 1},
      {"12 0 obj << >> endobj 3 0 obj", 12},
      {"trailer\n<< /Size 600 /Root 1 0 R >>", 600},
      {"<< /Type /XRef /Size 20 /Index [0 5 100 7] >>", 107},
      {"<< /Type /ObjStm /N 40 /First 200 >>", 40},
      {"xref\n0 3\n0000000000 65535 f \n0000000010 00000 n \n0000000090 00000 n \n"
       "5000 2\n0000000100 00000 n \n0000000200 00000 n \ntrailer",
       5002},
      // Not declarations: a name that begins /N or /Size, a stream's "endobj", startxref.
      {"<< /Name 9000 /Sizes 8000 >> endobj startxref\n7000\n", 0},
      {"/Size", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    EXPECT_EQ(LargestDeclaredObject(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              c.largest);
  }
}

// Words in reading order become lines (a word left of the one before it, or beside its height,
// starts one) and blocks (a gap of more than a line, or a line above the one before, starts
// one); a word the document writes in pieces is joined without a space.
TEST(PageText, PutsWordsInLinesAndBlocks) {
  const std::vector<LaidWord> words = {
      // column one: two lines, a gap, a third
      {"Dear", 72, 100, 30, 12, 0, true},
      {"Sir,", 106, 100, 22, 12, 0, false},
      {"thank", 72, 116, 36, 12, 0, true},
      {"you", 112, 116, 22, 12, 0, false},
      {"Yours", 72, 160, 38, 12, 0, true},
      {"tru", 114, 160, 18, 12, 0, false},  // one word in two pieces
      {"ly", 132, 160, 12, 12, 0, false},
      // column two, back at the top
      {"Notes", 320, 100, 36, 12, 0, false},
  };
  const PageText page = LayOutPageText(words, 300.0 / 72.0);
  EXPECT_EQ(page.text, "Dear Sir,\nthank you\n\nYours truly\n\nNotes\n");
  ASSERT_EQ(page.lines.size(), 4u);
  EXPECT_EQ(page.blocks, (std::vector<size_t>{0, 2, 3}));
  ASSERT_EQ(page.lines[2].words.size(), 3u);
  const TextWord& dear = page.lines[0].words[0];
  EXPECT_EQ(dear.left, 300);
  EXPECT_EQ(dear.top, 416);  // 100 points: 416.67, rounded down
  EXPECT_EQ(dear.width, 125);
  EXPECT_EQ(dear.height, 51);  // 112 points: 466.67, rounded up, less 416

  // Writing turned a quarter (down the page): the lines follow each other leftwards.
  const PageText turned = LayOutPageText({{"down", 500, 100, 12, 40, 1, true},
                                          {"there", 500, 144, 12, 40, 1, false},
                                          {"next", 484, 100, 12, 36, 1, false}},
                                         1.0);
  EXPECT_EQ(turned.text, "down there\nnext\n");
  EXPECT_EQ(turned.blocks.size(), 1u);
}

// The TSV of a page's own text, as Tesseract writes it, the words certain; and Tesseract's own
// rows given another page's number.
TEST(PageText, WritesTheTsvOfAPage) {
  const PageText page =
      LayOutPageText({{"Dear", 10, 10, 20, 10, 0, true}, {"Sir", 34, 10, 16, 10, 0, false}}, 1.0);
  EXPECT_EQ(PageTextTsv(page, 2, 100, 200),
            "1\t2\t0\t0\t0\t0\t0\t0\t100\t200\t-1\t\n"
            "2\t2\t1\t0\t0\t0\t10\t10\t40\t10\t-1\t\n"
            "3\t2\t1\t1\t0\t0\t10\t10\t40\t10\t-1\t\n"
            "4\t2\t1\t1\t1\t0\t10\t10\t40\t10\t-1\t\n"
            "5\t2\t1\t1\t1\t1\t10\t10\t20\t10\t100\tDear\n"
            "5\t2\t1\t1\t1\t2\t34\t10\t16\t10\t100\tSir\n");
  EXPECT_EQ(
      TsvOfPage("1\t1\t0\t0\t0\t0\t0\t0\t9\t9\t-1\t\n5\t1\t1\t1\t1\t1\t0\t0\t4\t4\t95.5\tA\n", 7),
      "1\t7\t0\t0\t0\t0\t0\t0\t9\t9\t-1\t\n5\t7\t1\t1\t1\t1\t0\t0\t4\t4\t95.5\tA\n");
}

// A TIFF of several pages is a document of them, its thumbnails left out; a TIFF of one page is
// a picture.
TEST(TiffDocument, HasAPageForEachFullDirectory) {
  std::vector<TiffSamples> pages;
  for (int i = 0; i < 3; ++i) {
    TiffSamples page;
    page.width = 8 + i, page.height = 4;
    page.values.assign(size_t(page.width * page.height * 3), uint16_t(40 * (i + 1)));
    pages.push_back(page);
    if (i == 0) {  // a thumbnail of the first
      TiffSamples thumbnail = page;
      thumbnail.width = 2, thumbnail.height = 1;
      thumbnail.values.assign(6, 255);
      thumbnail.subfile_type = 1;
      pages.push_back(thumbnail);
    }
  }
  const DocumentPtr fax = Open(EncodeTiffPages(pages));
  ASSERT_NE(fax, nullptr);
  EXPECT_EQ(fax->kind(), Document::Kind::kTiff);
  ASSERT_EQ(fax->page_count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ImagePtr page = PageOf(*fax, i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 8 + i);
    EXPECT_EQ(page->at(1, 1), Rgb(40 * (i + 1), 40 * (i + 1), 40 * (i + 1)));
    EXPECT_FALSE(fax->TextOfPage(i).has_value());
  }
  EXPECT_EQ(fax->OpenPage(3), nullptr);

  const DocumentPtr single =
      Open(EncodeTiffPages({pages[0], pages[1]}));  // a page and its thumbnail
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->kind(), Document::Kind::kPicture);
  EXPECT_EQ(single->page_count(), 1);
  EXPECT_FALSE(single->has_pages());
  EXPECT_NE(PageOf(*single, 0), nullptr);
}

// Any other picture is a document of one page, which can be had again; and a page is named for
// the user only where the document has pages.
TEST(PictureDocument, IsOnePage) {
  TempDir dir;
  const std::string path = dir.File("noise.tif");
  ASSERT_TRUE(WriteFileBytes(path, EncodeTiff(*NoiseImage(5, 3, 1))));
  const DocumentPtr picture = OpenDocument(path.c_str());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->page_count(), 1);
  for (int time = 0; time < 2; ++time) {
    const ImagePtr page = PageOf(*picture, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 5);
  }
  EXPECT_EQ(PageName("noise.tif", picture.get(), 0), "noise.tif");
  const ImagePtr blocks = Blocks();
  const DocumentPtr pdf = Open(TwoPages(*blocks));
  EXPECT_EQ(PageName("two.pdf", pdf.get(), 1), "two.pdf, page 2 of 2");
}

}  // namespace
