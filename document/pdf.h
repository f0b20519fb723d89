// PDF documents, drawn and read by Poppler (its C++ interface, libpoppler-cpp).
//
// A page is drawn at kPdfDotsPerInch, 300 dots per inch, the resolution scanners and Tesseract
// read ordinary type at (a 10-point letter is 42 pixels tall), with its own rotation (/Rotate),
// its crop box (the part a viewer shows) on white paper, shapes and type smoothed (antialiased)
// as `pdftoppm` draws them. A page whose picture at 300 dpi would have more than kMaxImagePixels
// (a poster, a plan) is drawn at the largest whole number of dots per inch at which it has no
// more (PageResolution). The page picture's rows say the resolution it was drawn at.
//
// A page's text layer is what Poppler's text extraction finds on it: the words in reading order
// (columns one after the other), each with its box, put in lines (a word that starts a line is
// one left of the word before it, or one whose middle is not within that word's height) and
// blocks (a line starting above the one before it, or below it by more than a line's height,
// starts a block); boxes, in points from the page's top-left corner, are brought to the page
// picture's pixels. Text drawn invisibly over a scanned page (a layer an OCR program added) is
// read as any text is. A page with no word is a page of pictures.
//
// PDFs are untrusted: only drawing and text extraction are asked of Poppler, which runs no
// script, follows no link and opens no file the PDF names (it reads the fonts the system has,
// through fontconfig, for fonts a PDF names without embedding them). Before Poppler sees the
// bytes, what they declare is checked, so that a small file cannot make it take gigabytes and
// minutes: Poppler allocates its table of objects (about 40 bytes an object) from the numbers a
// file gives, building it even from a damaged file's "N 0 obj" lines. Every such number (a
// trailer's or cross-reference stream's /Size, an /Index range's end, a cross-reference section's
// first object and count, an object stream's /N, the number of every "N G obj") must be at most
// the file's length in bytes (no object takes less than a byte) and at most kMaxPdfObjects.
// Refused, with a line on the standard error stream beginning "PDF error: ":
//   - a file Poppler cannot read as a PDF, one larger than it reads (kLargestPdfFile), or one
//     that declares too many objects (above);
//   - one protected by a password (encrypted with a password needed to open it; one that only
//     restricts printing or copying opens, as in any PDF reader);
//   - one of no pages, or of more than kMaxDocumentPages;
//   - a page (when it is opened) whose crop box is not at least a point on each side and at most
//     kLargestPdfPagePoints (200 inches, the format's own largest page) on each, before anything
//     is drawn; and one Poppler fails to draw.
// Poppler's own messages are not shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/document.h"

constexpr int kPdfDotsPerInch = 300;
constexpr double kLargestPdfPagePoints = 14400.0;
constexpr uint64_t kMaxPdfObjects = uint64_t{1} << 22;
// Poppler reads a PDF of at most 2^31 - 1 bytes.
constexpr uint64_t kLargestPdfFile = 0x7FFFFFFF;

// True when the `size` bytes at `data` begin as a PDF: "%PDF-".
bool IsPdfStart(const uint8_t* data, size_t size);

// The resolution, in dots per inch, a page of `width` x `height` points is drawn at:
// kPdfDotsPerInch, or the largest whole number below it at which the picture (each side the
// points times dpi / 72, rounded to the nearest pixel) has at most kMaxImagePixels; at least 1.
int PageResolution(double width, double height);

// The largest object number or count the `size` bytes at `data` declare (above), or 0 for none.
uint64_t LargestDeclaredObject(const uint8_t* data, size_t size);

// The PDF in `bytes`, drawn at `dots_per_inch` (kPdfDotsPerInch but for the fuzzer, which draws
// smaller to go faster); null, with its "PDF error: " line, when it is refused (above).
DocumentPtr OpenPdfDocument(DocumentBytes bytes, int dots_per_inch = kPdfDotsPerInch);
