// The PDF module over Poppler: its C++ interface (poppler-cpp) for the document, its pages and
// their words, and Poppler's own classes (its private headers) for drawing.
//
// A page is drawn by Poppler's Splash renderer into a bitmap of its own, three bytes a pixel,
// red, green and blue (the page is opaque: white paper), which become the caller's pixel words
// row by row. At 300 dots per inch a letter page is 8.4 million pixels. poppler-cpp would hand
// out only a copy of that bitmap, and on the virtual machines measured a copy of 25 MB, most of
// it the kernel's page faults on fresh memory, cost a sixth of drawing the page; three bytes a
// pixel rather than four make the bitmap a quarter smaller. Drawn so, the render tool sounds
// such a page in the time pdftoppm draws it (bench/compare_pdf.sh).
#include "document/poppler_module.h"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <splash/SplashBitmap.h>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <mutex>
#include <string>

struct SonigrafPdf {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::unique_ptr<poppler::document> document;
  // The same bytes opened again for drawing, the first time a page is drawn. Poppler's global
  // settings, which drawing needs, live as long as some poppler-cpp document does: this one is
  // declared after `document` so that it goes first.
  std::unique_ptr<PDFDoc> drawing;
  // The page last asked for: its size is asked before it is drawn or read.
  int page_number = -1;
  std::unique_ptr<poppler::page> page;
};

namespace {

void Quiet(const std::string&, void*) {}

poppler::page* PageOf(SonigrafPdf* pdf, int page) {
  if (page < 0 || page >= pdf->document->pages()) return nullptr;
  if (pdf->page_number != page) {
    pdf->page.reset(pdf->document->create_page(page));
    pdf->page_number = pdf->page ? page : -1;
  }
  return pdf->page.get();
}

}  // namespace

extern "C" {

SonigrafPdf* sonigraf_pdf_open(const uint8_t* data, size_t size, int* outcome) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { poppler::set_debug_error_function(Quiet, nullptr); });
  *outcome = kSonigrafPdfUnreadable;
  if (size > 0x7FFFFFFF) return nullptr;
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data), int(size)));
  if (!document) return nullptr;
  if (document->is_locked()) {
    *outcome = kSonigrafPdfLocked;
    return nullptr;
  }
  *outcome = kSonigrafPdfOpened;
  auto* pdf = new SonigrafPdf;
  pdf->data = data;
  pdf->size = size;
  pdf->document = std::move(document);
  return pdf;
}

void sonigraf_pdf_close(SonigrafPdf* pdf) {
  delete pdf;
}

int sonigraf_pdf_page_count(SonigrafPdf* pdf) {
  return pdf->document->pages();
}

int sonigraf_pdf_page_size(SonigrafPdf* pdf, int page, double* width, double* height) {
  const poppler::page* sheet = PageOf(pdf, page);
  if (sheet == nullptr) return 0;
  const poppler::rectf box = sheet->page_rect(poppler::crop_box);
  const bool turned = sheet->orientation() == poppler::page::landscape ||
                      sheet->orientation() == poppler::page::seascape;
  *width = turned ? box.height() : box.width();
  *height = turned ? box.width() : box.height();
  return 1;
}

int sonigraf_pdf_draw(SonigrafPdf* pdf, int page, int dots_per_inch, SonigrafPdfPixels pixels,
                      void* context) {
  if (PageOf(pdf, page) == nullptr) return 0;
  if (!pdf->drawing) {
    auto* bytes = new MemStream(reinterpret_cast<const char*>(pdf->data), 0, Goffset(pdf->size),
                                Object(objNull));
    auto drawing = std::make_unique<PDFDoc>(bytes);  // owns `bytes` from here on
    if (!drawing->isOk() || drawing->getNumPages() != pdf->document->pages()) return 0;
    pdf->drawing = std::move(drawing);
  }
  SplashColor paper = {0xFF, 0xFF, 0xFF};
  SplashOutputDev splash(splashModeRGB8, 4, false, paper);
  splash.setFontAntialias(true);
  splash.setVectorAntialias(true);
  splash.startDoc(pdf->drawing.get());
  // The page's crop box, turned by its own rotation, as poppler-cpp gives its size.
  pdf->drawing->displayPageSlice(&splash, page + 1, dots_per_inch, dots_per_inch, 0, false, true,
                                 false, -1, -1, -1, -1);
  const SplashBitmap* bitmap = splash.getBitmap();
  if (bitmap == nullptr || bitmap->getMode() != splashModeRGB8 || bitmap->getWidth() < 1 ||
      bitmap->getHeight() < 1 || bitmap->getRowSize() < bitmap->getWidth() * 3 ||
      bitmap->getDataPtr() == nullptr) {
    return 0;
  }
  const int width = bitmap->getWidth(), height = bitmap->getHeight();
  uint32_t* out = pixels(context, width, height);
  if (out == nullptr) return 0;
  const unsigned char* data = bitmap->getDataPtr();
  for (int y = 0; y < height; ++y, out += width) {
    const unsigned char* in = data + size_t(y) * size_t(bitmap->getRowSize());
    for (int x = 0; x < width; ++x, in += 3) {
      out[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
  }
  return 1;
}

int sonigraf_pdf_words(SonigrafPdf* pdf, int page, SonigrafPdfWord word, void* context) {
  const poppler::page* sheet = PageOf(pdf, page);
  if (sheet == nullptr) return 0;
  for (const poppler::text_box& box : sheet->text_list()) {
    const poppler::byte_array text = box.text().to_utf8();
    const std::string utf8(text.begin(), text.end());
    const poppler::rectf r = box.bbox();
    word(context, utf8.c_str(), r.x(), r.y(), r.width(), r.height(), box.rotation(),
         box.has_space_after() ? 1 : 0);
  }
  return 1;
}

}  // extern "C"
