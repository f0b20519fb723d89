/* Sonigraf's PDF module: Poppler's drawing and text extraction behind a few C functions, built
 * as a library of its own (sonigraf-pdf.so) that the programs load the first time they open a
 * PDF (document/pdf.cpp). Poppler and the libraries it brings (its fonts, colour management,
 * JPEG 2000 and the NSS signature libraries, some thirty) take 35 to 50 milliseconds to load,
 * which a program linked to them would pay at every start, PDF or not: for the render tool,
 * started once a picture, more than half of rendering a photograph. Only C types cross between
 * the programs and the module, so a program linked with a C++ runtime of its own (the render
 * tool) may load it.
 *
 * The module never prints; its callers say what went wrong. A document is used by one thread at
 * a time. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SonigrafPdf SonigrafPdf;

/* What sonigraf_pdf_open found. */
enum { kSonigrafPdfOpened = 0, kSonigrafPdfUnreadable = 1, kSonigrafPdfLocked = 2 };

/* The PDF in the `size` bytes at `data`, which must outlive it; null, with `*outcome` saying
 * why, when Poppler cannot read it or it needs a password. Poppler's messages are dropped. */
SonigrafPdf* sonigraf_pdf_open(const uint8_t* data, size_t size, int* outcome);
void sonigraf_pdf_close(SonigrafPdf* pdf);
int sonigraf_pdf_page_count(SonigrafPdf* pdf);

/* The size of page `page` (from 0) as it is drawn, in points: its crop box, turned by its own
 * rotation. 0 when the page cannot be read. */
int sonigraf_pdf_page_size(SonigrafPdf* pdf, int page, double* width, double* height);

/* Draws page `page` at `dots_per_inch`, antialiased, on white. The pixels of the picture, width
 * words a row from the top, are asked of `pixels` (null to refuse), and filled with pixel words
 * 0x00RRGGBB. 1 when drawn, 0 when Poppler could not draw it or `pixels` refused. */
typedef uint32_t* (*SonigrafPdfPixels)(void* context, int width, int height);
int sonigraf_pdf_draw(SonigrafPdf* pdf, int page, int dots_per_inch, SonigrafPdfPixels pixels,
                      void* context);

/* The words Poppler's text extraction finds on page `page`, in reading order, each handed to
 * `word` with its box in points from the top-left corner of the page as drawn, the quarter
 * turns its writing is turned by, and whether a space follows it. 0 when the page cannot be
 * read. */
typedef void (*SonigrafPdfWord)(void* context, const char* utf8, double left, double top,
                                double width, double height, int quarter_turns, int space_after);
int sonigraf_pdf_words(SonigrafPdf* pdf, int page, SonigrafPdfWord word, void* context);

#ifdef __cplusplus
}
#endif
