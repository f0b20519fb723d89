// Documents: files of pages. Every picture Sonigraf reads is a document of one page; a PDF and a
// TIFF of several pages (a fax, a scanner's output) are documents of many.
//
// A document is opened from a file, or from a file's bytes (what another program copied), and
// recognised by its content (document/open_document.h): a file that begins "%PDF-" is a PDF
// (document/pdf.h); a TIFF whose directories hold more than one page is a document of those pages
// (image/tiff.h, CountTiffPages); anything else is the one picture the loaders read
// (image/image_load.h), and a file that is no picture is refused as they refuse it. A PDF's pages
// are drawn by Poppler, a TIFF's decoded by libtiff, each page when it is asked for: what Sonigraf
// sounds, explores and reads of a page is its picture, a RowSource as any picture's, carrying the
// resolution it was drawn at or the file states. A page of a PDF made as text (by a word processor,
// or one given a text layer after it was scanned) also holds its text, exactly, with each word's
// box in the page picture's pixels (PageText); a page of pictures only holds none, and its text is
// recognised from its picture.
//
// Pages are counted from 0 here; the user hears them counted from 1 ("page 2 of 5"). No document
// may have more than kMaxDocumentPages pages: a count beyond it is refused before any page is
// looked at.
//
// A document may be used from several threads: its calls are taken one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/page_text.h"
#include "image/row_source.h"

constexpr int kMaxDocumentPages = 100000;

class Document {
 public:
  enum class Kind { kPicture, kPdf, kTiff };

  virtual ~Document() = default;
  Kind kind() const { return kind_; }
  int page_count() const { return page_count_; }
  // True when the user is told which page is open: a PDF, whatever its count of pages, or a TIFF
  // of several. A picture is a picture, not "page 1 of 1".
  bool has_pages() const { return kind_ == Kind::kPdf || page_count_ > 1; }

  // The rows of page `page` (from 0), drawn or decoded now; null, with a line on the standard
  // error stream saying why, when it cannot be had.
  virtual std::unique_ptr<RowSource> OpenPage(int page) = 0;

  // The text the document holds for page `page`, with its words' boxes in the pixels of the
  // picture OpenPage gives (at the same resolution); nothing when the page holds no text (a page
  // of pictures, a picture) or the text cannot be read.
  virtual std::optional<PageText> TextOfPage(int /*page*/) { return std::nullopt; }

 protected:
  Document(Kind kind, int page_count) : kind_(kind), page_count_(page_count) {}

 private:
  Kind kind_;
  int page_count_;
};

using DocumentPtr = std::shared_ptr<Document>;

// A file's bytes, held in memory while a document reads them: in one of the program's large
// buffers (read from a file) or in a vector (handed over by another program).
class FileBytes {
 public:
  explicit FileBytes(std::vector<uint8_t> bytes)
      : vector_(std::move(bytes)), data_(vector_.data()), size_(vector_.size()) {}
  FileBytes(Buffer<uint8_t> buffer, size_t size)
      : buffer_(std::move(buffer)), data_(buffer_.get()), size_(size) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  std::vector<uint8_t> vector_;
  Buffer<uint8_t> buffer_;
  const uint8_t* data_;
  size_t size_;
};
using DocumentBytes = std::shared_ptr<const FileBytes>;

// "letter.pdf, page 2 of 5": what the user hears a page of `document_name` called, when the
// document has pages (Document::has_pages); else the document's name alone.
std::string PageName(const std::string& document_name, const Document* document, int page);
