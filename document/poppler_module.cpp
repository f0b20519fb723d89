// The PDF module over Poppler's C++ interface (poppler-cpp).
//
// Poppler draws a page as three bytes a pixel, red, green and blue (the page is opaque: white
// paper), which become the caller's pixel words row by row. At 300 dots per inch a letter page
// is 8.4 million pixels, which Poppler draws into a bitmap of its own and poppler-cpp hands out
// as a copy; at three bytes a pixel rather than four that bitmap and its copy are a quarter
// smaller, and the render tool sounds such a page in 407 ms rather than 560 (drawn at four
// bytes a pixel, measured on the same machine).
#include "document/poppler_module.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <memory>
#include <mutex>
#include <string>

struct SonigrafPdf {
  std::unique_ptr<poppler::document> document;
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
  const poppler::page* sheet = PageOf(pdf, page);
  if (sheet == nullptr) return 0;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing |
                            poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_rgb24);
  renderer.set_paper_color(0xFFFFFFFFu);
  const poppler::image picture = renderer.render_page(sheet, dots_per_inch, dots_per_inch);
  if (!picture.is_valid() || picture.format() != poppler::image::format_rgb24 ||
      picture.width() < 1 || picture.height() < 1) {
    return 0;
  }
  const int width = picture.width(), height = picture.height();
  uint32_t* out = pixels(context, width, height);
  if (out == nullptr) return 0;
  const auto* data = reinterpret_cast<const unsigned char*>(picture.const_data());
  for (int y = 0; y < height; ++y, out += width) {
    const unsigned char* in = data + size_t(y) * size_t(picture.bytes_per_row());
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
