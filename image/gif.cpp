// The GIF loader: giflib decodes the first image's rows of colour indices from the file's
// image in memory; we look them up and place them on the logical screen.
//
// The records before the first image are read when the source opens: extensions are
// skipped, except that a graphic control extension names the transparent index of the image
// that follows it. A plain rows-in-order image is then decoded a row at a time as the screen
// rows are asked for. An interlaced image stores every eighth row first, then the rows
// between in three more passes, so no stretch of rows is complete before the last pass: its
// source decodes the whole image's indices (one byte a pixel, the part on the screen kept)
// when it opens and looks rows up from them.
//
// giflib reports errors by return value and keeps its code in the file record; it never
// prints or ends the process.
#include "image/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "image/pixel_words.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The file bytes giflib reads from; `position` counts the bytes already handed out.
struct FileBytes {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Hands out what is left when less than asked for: giflib takes a short read as the end.
int ReadFileBytes(GifFileType* gif, GifByteType* out, int count) {
  FileBytes& file = *static_cast<FileBytes*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(count, 0)), file.size - file.position);
  if (n > 0) std::memcpy(out, file.data + file.position, n);
  file.position += n;
  return int(n);
}

// One row of indices into pixel words. The table and the row cannot overlap, which lets the
// compiler keep the loop's pointers in registers instead of reloading them after each store.
void LookUp(const uint8_t* __restrict indices, const uint32_t* __restrict colours,
            uint32_t* __restrict out, int32_t count) {
  for (int32_t x = 0; x < count; ++x) out[x] = colours[indices[x]];
}

bool Report(int error) {
  const char* text = GifErrorString(error);
  std::fprintf(stderr, "giflib error: %s\n", text != nullptr ? text : "unknown error");
  return false;
}

class GifRows : public RowSource {
 public:
  GifRows(const uint8_t* data, size_t size) : file_{data, size, 0} {}
  ~GifRows() override {
    if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
  }

  // Reads up to the first image's pixels; false when there is no image or giflib fails.
  bool Open();
  bool ReadRow(uint32_t* out) override;

 private:
  bool FindFirstImage(int* transparent);
  bool ReadInterlaced();
  bool Fail() {
    failed_ = true;
    return Report(gif_->Error);
  }

  FileBytes file_;
  GifFileType* gif_ = nullptr;
  uint32_t colours_[256];  // the pixel word for each index
  // The image: its size, and where its visible part lies on the screen.
  int32_t image_width_ = 0, image_height_ = 0;
  int32_t left_ = 0, top_ = 0, visible_width_ = 0, visible_height_ = 0;
  bool interlaced_ = false;
  Buffer<uint8_t> line_;     // one row of the image's indices
  Buffer<uint8_t> indices_;  // interlaced: the visible part's indices, row after row
  int32_t next_row_ = 0;
  bool failed_ = false;
};

bool GifRows::Open() {
  int error = D_GIF_SUCCEEDED;
  gif_ = DGifOpen(&file_, ReadFileBytes, &error);
  if (gif_ == nullptr) return Report(error);
  if (uint64_t(gif_->SWidth) * uint64_t(gif_->SHeight) > kMaxImagePixels) return false;
  width_ = gif_->SWidth;
  height_ = gif_->SHeight;

  int transparent = NO_TRANSPARENT_COLOR;
  if (!FindFirstImage(&transparent)) return false;
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return Report(gif_->Error);

  const GifImageDesc& image = gif_->Image;
  const ColorMapObject* table = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
  const int count = table != nullptr ? std::min(table->ColorCount, 256) : 0;
  for (int i = 0; i < 256; ++i) {
    const GifColorType* c = i < count ? &table->Colors[i] : nullptr;
    colours_[i] = c != nullptr ? Word(c->Red, c->Green, c->Blue) : 0;
  }
  if (transparent >= 0 && transparent < 256) colours_[transparent] = kWhite;

  image_width_ = image.Width;
  image_height_ = image.Height;
  left_ = std::min(image.Left, width_);
  top_ = std::min(image.Top, height_);
  visible_width_ = std::min(image_width_, width_ - left_);
  visible_height_ = std::min(image_height_, height_ - top_);
  interlaced_ = image.Interlace;
  line_ = buffer_new<uint8_t>(size_t(image_width_));
  if (!line_) return false;
  return !interlaced_ || ReadInterlaced();
}

// Walks the records up to the first image descriptor. A graphic control extension applies
// to the next graphic: an image, or a plain text extension, which then uses it up.
bool GifRows::FindFirstImage(int* transparent) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return Report(gif_->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) return true;
    if (type == TERMINATE_RECORD_TYPE) return false;  // a file without a picture
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return Report(gif_->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control;
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        *transparent = control.TransparentColor;
      }
    } else if (code == PLAINTEXT_EXT_FUNC_CODE) {
      *transparent = NO_TRANSPARENT_COLOR;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return Report(gif_->Error);
    }
  }
}

bool GifRows::ReadInterlaced() {
  if (visible_width_ == 0 || visible_height_ == 0) return true;
  indices_ = buffer_new<uint8_t>(size_t(visible_width_) * size_t(visible_height_));
  if (!indices_) return false;
  static constexpr int32_t kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t row = kFirst[pass]; row < image_height_; row += kStep[pass]) {
      if (DGifGetLine(gif_, line_.get(), image_width_) == GIF_ERROR) return Report(gif_->Error);
      if (row < visible_height_) {
        std::memcpy(indices_.get() + size_t(row) * size_t(visible_width_), line_.get(),
                    size_t(visible_width_));
      }
    }
  }
  return true;
}

bool GifRows::ReadRow(uint32_t* out) {
  if (failed_ || next_row_ >= height_) return false;
  const int32_t row = next_row_++ - top_;
  // Nothing of the image shows on this row, so none of its data needs decoding.
  if (row < 0 || row >= visible_height_ || visible_width_ == 0) {
    std::fill(out, out + width_, kWhite);
    return true;
  }
  const uint8_t* indices;
  if (interlaced_) {
    indices = indices_.get() + size_t(row) * size_t(visible_width_);
  } else {
    if (DGifGetLine(gif_, line_.get(), image_width_) == GIF_ERROR) return Fail();
    indices = line_.get();
  }
  std::fill(out, out + left_, kWhite);
  LookUp(indices, colours_, out + left_, visible_width_);
  std::fill(out + left_ + visible_width_, out + width_, kWhite);
  return true;
}

}  // namespace

std::unique_ptr<RowSource> OpenGifRows(const uint8_t* data, size_t size) {
  std::unique_ptr<GifRows> rows(new (std::nothrow) GifRows(data, size));
  if (!rows || !rows->Open()) return nullptr;
  return rows;
}
