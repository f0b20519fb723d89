#include "text/recognition.h"

#include "image/buffer.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// Leptonica, under Tesseract, says only what has gone wrong, as it does in the `tesseract`
// command; its information and warnings are for Leptonica's own developers.
void QuietLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_ERROR); });
}

// The folder Tesseract reads trained data from, ending in '/': asked of Tesseract itself,
// which starts without a language (and so reads nothing) to tell it.
std::string TextDataFolder() {
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, nullptr, tesseract::OEM_DEFAULT) != 0) return "";
  const char* folder = api.GetDatapath();
  return folder != nullptr ? folder : "";
}

}  // namespace

std::vector<std::string> TextLanguageCodes(std::string_view languages) {
  std::vector<std::string> codes;
  while (!languages.empty()) {
    const size_t end = std::min(languages.find('+'), languages.size());
    if (end > 0) codes.emplace_back(languages.substr(0, end));
    languages.remove_prefix(std::min(end + 1, languages.size()));
  }
  return codes;
}

std::vector<std::string> MissingTextLanguages(const std::vector<std::string>& codes) {
  const std::string folder = TextDataFolder();
  std::vector<std::string> missing;
  for (const std::string& code : codes) {
    const std::string file = folder + code + ".traineddata";
    if (access(file.c_str(), R_OK) != 0) missing.push_back(code);
  }
  return missing;
}

std::string MissingLanguageText(std::string_view code) {
  std::string text = "No text recognition data for ";
  text += code;
  if (code.find('/') == std::string_view::npos) {
    std::string package = "tesseract-ocr-";
    for (const char c : code) package += c == '_' ? '-' : c;
    text += " (Debian package " + package + ")";
  }
  return text;
}

bool HasText(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

Pix* TesseractPicture(const Image& image) {
  QuietLeptonica();
  Pix* pix = pixCreateHeader(image.width, image.height, 32);
  if (pix == nullptr) return nullptr;
  const size_t words_per_line = size_t(pixGetWpl(pix));
  // The pixels go in one of the program's large buffers, which come in huge pages: a photo's
  // 48 MB in small pages would cost the window's thread a fault every 4 KiB, ten times the
  // copying itself. Leptonica frees a picture's pixels with free(), as it does those it
  // allocates (Tesseract sets no other allocator), and free() takes these too.
  auto* pixels = static_cast<uint32_t*>(buffer_allocate(words_per_line * size_t(image.height), 4));
  if (pixels == nullptr) {
    pixDestroy(&pix);
    return nullptr;
  }
  pixSetData(pix, pixels);
  const size_t width = size_t(image.width);
  uint32_t* line = pixels;
  const uint32_t* from = image.pixels.get();
  for (int32_t y = 0; y < image.height; ++y, line += words_per_line, from += width) {
    for (size_t x = 0; x < width; ++x) line[x] = from[x] << 8;  // the unused top byte goes
  }
  return pix;
}

TextRecognition::TextRecognition(const Image& image, int32_t resolution, std::string languages)
    : pix_(TesseractPicture(image)), resolution_(resolution), languages_(std::move(languages)) {}

TextRecognition::~TextRecognition() {
  pixDestroy(&pix_);
}

bool TextRecognition::OnCancel(void* self, int) {
  return static_cast<TextRecognition*>(self)->cancelled();
}

bool TextRecognition::OnProgress(tesseract::ETEXT_DESC* monitor, int, int, int, int) {
  static_cast<TextRecognition*>(monitor->cancel_this)->progress_.store(monitor->progress);
  return true;
}

TextOutcome TextRecognition::Run() {
  struct Done {
    std::atomic<int>& progress;
    ~Done() { progress.store(100); }
  } done{progress_};
  if (cancelled()) return TextOutcome::kCancelled;
  if (pix_ == nullptr) return TextOutcome::kFailed;

  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, languages_.c_str(), tesseract::OEM_DEFAULT) != 0) {
    return TextOutcome::kFailed;
  }
  // As the command does: a language's own configuration may have chosen a layout, and is
  // left to it; otherwise the whole page is laid out.
  if (api.GetPageSegMode() == tesseract::PSM_SINGLE_BLOCK) {
    api.SetPageSegMode(tesseract::PSM_AUTO);
  }
  api.SetImage(pix_);  // Tesseract takes a copy
  if (resolution_ > 0) api.SetSourceResolution(resolution_);
  if (cancelled()) return TextOutcome::kCancelled;

  tesseract::ETEXT_DESC monitor;
  monitor.cancel = OnCancel;
  monitor.cancel_this = this;
  monitor.progress_callback2 = OnProgress;
  if (api.Recognize(&monitor) < 0) {
    return cancelled() ? TextOutcome::kCancelled : TextOutcome::kFailed;
  }
  const std::unique_ptr<char[]> text(api.GetUTF8Text());
  if (text == nullptr) return TextOutcome::kFailed;
  text_ = text.get();
  return TextOutcome::kRead;
}
