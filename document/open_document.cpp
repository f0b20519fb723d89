#include "document/open_document.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "document/pdf.h"
#include "image/image_load.h"
#include "image/tiff.h"

namespace {

// The rows of a picture decoded from a document's bytes, which they hold while they are read.
class HeldRows : public RowSource {
 public:
  HeldRows(DocumentBytes bytes, std::unique_ptr<RowSource> rows)
      : bytes_(std::move(bytes)), rows_(std::move(rows)) {
    width_ = rows_->width();
    height_ = rows_->height();
    x_resolution_ = rows_->x_resolution();
    y_resolution_ = rows_->y_resolution();
  }
  bool ReadRow(uint32_t* out) override { return rows_->ReadRow(out); }
  const uint32_t* NextRow(uint32_t* buffer) override { return rows_->NextRow(buffer); }
  ImagePtr TakeWholePicture() override { return rows_->TakeWholePicture(); }

 private:
  DocumentBytes bytes_;  // goes after the rows that read from it
  std::unique_ptr<RowSource> rows_;
};

std::unique_ptr<RowSource> Held(DocumentBytes bytes, std::unique_ptr<RowSource> rows) {
  if (!rows) return nullptr;
  return std::make_unique<HeldRows>(std::move(bytes), std::move(rows));
}

// A picture: one page, opened again from its file (or its bytes) each time it is asked for but
// the first, whose rows were opened with the document, to know that it is a picture at all.
class PictureDocument : public Document {
 public:
  PictureDocument(std::string name, DocumentBytes bytes, std::unique_ptr<RowSource> first)
      : Document(Kind::kPicture, 1),
        name_(std::move(name)),
        bytes_(std::move(bytes)),
        first_(std::move(first)) {}

  std::unique_ptr<RowSource> OpenPage(int page) override {
    if (page != 0) return nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (first_) return std::move(first_);
    if (bytes_) return Held(bytes_, OpenPictureRows(bytes_->data(), bytes_->size(), ""));
    return OpenPicture(name_.c_str());
  }

 private:
  std::string name_;     // the file, when the picture has one
  DocumentBytes bytes_;  // else its bytes
  std::unique_ptr<RowSource> first_;
  std::mutex mutex_;
};

// A TIFF of several pages, each decoded from the file's bytes when it is asked for.
class TiffDocument : public Document {
 public:
  TiffDocument(DocumentBytes bytes, int pages)
      : Document(Kind::kTiff, pages), bytes_(std::move(bytes)) {}

  std::unique_ptr<RowSource> OpenPage(int page) override {
    if (page < 0 || page >= page_count()) return nullptr;
    // Each page is read through a libtiff handle of its own: nothing is shared but the bytes.
    return Held(bytes_, OpenTiffPageRows(bytes_->data(), bytes_->size(), page));
  }

 private:
  DocumentBytes bytes_;
};

bool IsTiffStart(const uint8_t* data, size_t size) {
  return size >= 4 && (std::equal(data, data + 4, "II*\0") || std::equal(data, data + 4, "MM\0*"));
}

// The document in `bytes`, a PDF or a TIFF of several pages; null when it is neither (or is
// refused, said).
DocumentPtr PagedDocument(const DocumentBytes& bytes, bool* refused) {
  *refused = false;
  if (IsPdfStart(bytes->data(), bytes->size())) {
    DocumentPtr pdf = OpenPdfDocument(bytes);
    *refused = pdf == nullptr;
    return pdf;
  }
  if (IsTiffStart(bytes->data(), bytes->size())) {
    const int pages = CountTiffPages(bytes->data(), bytes->size(), kMaxDocumentPages);
    if (pages > kMaxDocumentPages) {
      std::fprintf(stderr, "TIFF error: the file has more than %d pages\n", kMaxDocumentPages);
      *refused = true;
      return nullptr;
    }
    if (pages > 1) return std::make_shared<TiffDocument>(bytes, pages);
  }
  return nullptr;
}

}  // namespace

DocumentPtr OpenDocumentBytes(DocumentBytes bytes) {
  if (!bytes) return nullptr;
  bool refused = false;
  if (DocumentPtr paged = PagedDocument(bytes, &refused)) return paged;
  if (refused) return nullptr;
  std::unique_ptr<RowSource> rows = Held(bytes, OpenPictureRows(bytes->data(), bytes->size(), ""));
  if (!rows) return nullptr;
  return std::make_shared<PictureDocument>("", std::move(bytes), std::move(rows));
}

DocumentPtr OpenDocument(const char* name) {
  PictureFile file;
  if (name == nullptr || !file.Open(name)) return nullptr;
  uint8_t head[8] = {};
  const size_t head_size = size_t(std::min<uint64_t>(file.size, sizeof head));
  if (!file.ReadAt(0, head, head_size)) return nullptr;
  // A PDF or a TIFF is read whole (a TIFF is decoded from memory in any case); any other kind as
  // its loader reads it.
  if (IsPdfStart(head, head_size) || IsTiffStart(head, head_size)) {
    if (IsPdfStart(head, head_size) && file.size > uint64_t(kLargestPdfFile)) {
      std::fprintf(stderr, "PDF error: the file is larger than 2 GB\n");
      return nullptr;
    }
    Buffer<uint8_t> whole = file.ReadAll();
    if (!whole) return nullptr;
    auto bytes = std::make_shared<const FileBytes>(std::move(whole), size_t(file.size));
    bool refused = false;
    if (DocumentPtr paged = PagedDocument(bytes, &refused)) return paged;
    if (refused) return nullptr;
    std::unique_ptr<RowSource> rows =
        Held(bytes, OpenPictureRows(bytes->data(), bytes->size(), name));
    if (!rows) return nullptr;
    return std::make_shared<PictureDocument>(name, std::move(bytes), std::move(rows));
  }
  std::unique_ptr<RowSource> rows = OpenPicture(name);
  if (!rows) return nullptr;
  return std::make_shared<PictureDocument>(name, nullptr, std::move(rows));
}
