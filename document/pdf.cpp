// The PDF document: Poppler's document (through the PDF module, document/poppler_module.h) over
// the file's bytes in memory, its pages drawn into pictures and its text read into lines, one
// call at a time under the document's lock (Poppler's objects are not to be used from two
// threads at once).
#include "document/pdf.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "document/page_text.h"
#include "document/poppler_module.h"

namespace {

bool IsSpace(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// The decimal number starting at `*at` (white space skipped first), held at 2^63 when larger;
// false, `*at` unmoved, when there is none. `*at` ends after it.
bool NumberAt(const uint8_t* data, size_t size, size_t* at, uint64_t* number) {
  size_t i = *at;
  while (i < size && IsSpace(data[i])) ++i;
  if (i == size || !IsDigit(data[i])) return false;
  uint64_t value = 0;
  for (; i < size && IsDigit(data[i]); ++i) {
    value = std::min<uint64_t>(value * 10 + uint64_t(data[i] - '0'), uint64_t{1} << 63);
  }
  *number = value;
  *at = i;
  return true;
}

// The number written just before `end` (white space before it skipped), read backwards; false
// when there is none. `*start` is where it begins.
bool NumberBefore(const uint8_t* data, size_t end, size_t* start, uint64_t* number) {
  size_t i = end;
  while (i > 0 && IsSpace(data[i - 1])) --i;
  const size_t last = i;
  while (i > 0 && IsDigit(data[i - 1])) --i;
  if (i == last || last - i > 19) return false;
  uint64_t value = 0;
  for (size_t k = i; k < last; ++k) value = value * 10 + uint64_t(data[k] - '0');
  *number = value;
  *start = i;
  return true;
}

bool WordAt(const uint8_t* data, size_t size, size_t at, const char* word) {
  const size_t length = std::strlen(word);
  return at + length <= size && std::memcmp(data + at, word, length) == 0;
}

// A name token ("/Size") ends where a space or a delimiter follows it.
bool NameEndsAt(const uint8_t* data, size_t size, size_t at) {
  return at == size || IsSpace(data[at]) || std::strchr("()<>[]{}/%", data[at]) != nullptr;
}

}  // namespace

bool IsPdfStart(const uint8_t* data, size_t size) {
  return size >= 5 && std::memcmp(data, "%PDF-", 5) == 0;
}

int PageResolution(double width, double height) {
  const auto pixels = [&](int dpi) {
    return std::llround(width * dpi / 72.0) * std::llround(height * dpi / 72.0);
  };
  int dpi = kPdfDotsPerInch;
  while (dpi > 1 && uint64_t(pixels(dpi)) > kMaxImagePixels) --dpi;
  return dpi;
}

uint64_t LargestDeclaredObject(const uint8_t* data, size_t size) {
  uint64_t largest = 0;
  const auto note = [&](uint64_t value) { largest = std::max(largest, value); };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    if (c == 'o' && WordAt(data, size, i, "obj") && i > 0 && IsSpace(data[i - 1])) {
      // "N G obj": the generation, then the object's number, before it.
      size_t generation_start = 0, number_start = 0;
      uint64_t generation = 0, number = 0;
      if (NumberBefore(data, i, &generation_start, &generation) && generation_start > 0 &&
          IsSpace(data[generation_start - 1]) &&
          NumberBefore(data, generation_start, &number_start, &number)) {
        note(number);
      }
    } else if (c == 'x' && WordAt(data, size, i, "xref") && (i == 0 || IsSpace(data[i - 1]))) {
      // Its lines: a section's header "first count", or an entry "offset generation n" (or f).
      size_t at = i + 4;
      uint64_t first = 0, count = 0;
      while (NumberAt(data, size, &at, &first) && NumberAt(data, size, &at, &count)) {
        size_t end = at;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        const bool entry =
            std::any_of(data + at, data + end, [](uint8_t b) { return !IsSpace(b); });
        if (!entry) note(first + count);
        at = end;
      }
    } else if (c == '/') {
      size_t at = i + 1;
      uint64_t value = 0;
      if (WordAt(data, size, at, "Size") && NameEndsAt(data, size, at + 4)) {
        at += 4;
        if (NumberAt(data, size, &at, &value)) note(value);
      } else if (WordAt(data, size, at, "N") && at + 1 < size && IsSpace(data[at + 1])) {
        at += 1;
        if (NumberAt(data, size, &at, &value)) note(value);
      } else if (WordAt(data, size, at, "Index") && NameEndsAt(data, size, at + 5)) {
        at += 5;
        while (at < size && IsSpace(data[at])) ++at;
        if (at < size && data[at] == '[') {
          ++at;
          uint64_t first = 0, count = 0;
          while (NumberAt(data, size, &at, &first) && NumberAt(data, size, &at, &count)) {
            note(first + count);
          }
        }
      }
    }
  }
  return largest;
}

namespace {

// The PDF module's functions.
struct PdfModule {
  decltype(&sonigraf_pdf_open) open;
  decltype(&sonigraf_pdf_close) close;
  decltype(&sonigraf_pdf_page_count) page_count;
  decltype(&sonigraf_pdf_page_size) page_size;
  decltype(&sonigraf_pdf_draw) draw;
  decltype(&sonigraf_pdf_words) words;
};

#ifdef SONIGRAF_PDF_LINKED
// Built into the program itself (the fuzzers).
const PdfModule* LoadPdfModule() {
  static const PdfModule module{sonigraf_pdf_open,      sonigraf_pdf_close, sonigraf_pdf_page_count,
                                sonigraf_pdf_page_size, sonigraf_pdf_draw,  sonigraf_pdf_words};
  return &module;
}
#else
template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// Where the module is: SONIGRAF_PDF_MODULE, the installed module's path from the installation's
// top folder, taken from the folder above the program's own (bin/ when installed; the build
// folder's tools/, app/, tests/ and bench/ when built, whose top folder holds the module in the
// same place).
std::string ModulePath() {
  char program[4096];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return SONIGRAF_PDF_MODULE;
  program[length] = '\0';
  std::string folder(program);
  folder.erase(folder.rfind('/') + 1);
  return folder + "../" SONIGRAF_PDF_MODULE;
}

// The module, loaded once; null, said once, when it cannot be loaded.
const PdfModule* LoadPdfModule() {
  static const PdfModule* const module = []() -> const PdfModule* {
    const std::string path = ModulePath();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    static PdfModule m;
    if (library == nullptr || !(Find(library, "sonigraf_pdf_open", &m.open) &&
                                Find(library, "sonigraf_pdf_close", &m.close) &&
                                Find(library, "sonigraf_pdf_page_count", &m.page_count) &&
                                Find(library, "sonigraf_pdf_page_size", &m.page_size) &&
                                Find(library, "sonigraf_pdf_draw", &m.draw) &&
                                Find(library, "sonigraf_pdf_words", &m.words))) {
      const char* why = dlerror();
      std::fprintf(stderr, "PDF error: Sonigraf's PDF module cannot be loaded: %s\n",
                   why != nullptr ? why : path.c_str());
      return nullptr;
    }
    return &m;
  }();
  return module;
}
#endif

// The documents open, closed at the latest as the program exits, while Poppler's own objects are
// still there: a document still held then (the viewer's current one, in a global) would
// otherwise be closed after Poppler's objects, which were made when the module was loaded, long
// after the program's globals, and so are destroyed first.
struct OpenDocuments {
  std::mutex mutex;
  std::set<SonigrafPdf*> open;
  bool exiting = false;
};

OpenDocuments& Opened() {
  static OpenDocuments* const open = new OpenDocuments;  // never destroyed: used at exit
  return *open;
}

void CloseAllAtExit() {
  OpenDocuments& documents = Opened();
  const std::lock_guard<std::mutex> lock(documents.mutex);
  documents.exiting = true;
  for (SonigrafPdf* pdf : documents.open) LoadPdfModule()->close(pdf);
  documents.open.clear();
}

struct PdfCloser {
  void operator()(SonigrafPdf* pdf) const {
    OpenDocuments& documents = Opened();
    const std::lock_guard<std::mutex> lock(documents.mutex);
    if (documents.exiting) return;  // closed already
    documents.open.erase(pdf);
    LoadPdfModule()->close(pdf);
  }
};

// Opens the PDF in `bytes` with the module, and counts it among the open documents.
SonigrafPdf* OpenWithModule(const PdfModule& module, const FileBytes& bytes, int* outcome) {
  static std::once_flag registered;
  // Registered after the module was loaded, the handler runs before Poppler's objects go.
  std::call_once(registered, [] { std::atexit(CloseAllAtExit); });
  SonigrafPdf* pdf = module.open(bytes.data(), bytes.size(), outcome);
  if (pdf != nullptr) {
    const std::lock_guard<std::mutex> lock(Opened().mutex);
    Opened().open.insert(pdf);
  }
  return pdf;
}

// Asked by the module for a drawn page's pixels: a new picture of that size, within the cap.
uint32_t* NewPicture(void* context, int width, int height) {
  auto* picture = static_cast<ImagePtr*>(context);
  *picture = image_create(width, height);
  return *picture ? (*picture)->pixels.get() : nullptr;
}

void AddWord(void* context, const char* utf8, double left, double top, double width, double height,
             int quarter_turns, int space_after) {
  static_cast<std::vector<LaidWord>*>(context)->push_back(
      {utf8, left, top, width, height, quarter_turns, space_after != 0});
}

class PdfDocument : public Document {
 public:
  PdfDocument(DocumentBytes bytes, std::unique_ptr<SonigrafPdf, PdfCloser> pdf, int pages,
              int dots_per_inch)
      : Document(Kind::kPdf, pages),
        bytes_(std::move(bytes)),
        pdf_(std::move(pdf)),
        dots_per_inch_(dots_per_inch) {}

  std::unique_ptr<RowSource> OpenPage(int page) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int dpi = Resolution(page);
    if (dpi == 0) return nullptr;
    ImagePtr picture;
    if (LoadPdfModule()->draw(pdf_.get(), page, dpi, NewPicture, &picture) != 1 || !picture) {
      std::fprintf(stderr, "PDF error: page %d could not be drawn\n", page + 1);
      return nullptr;
    }
    auto rows = std::make_unique<PictureRows>(std::move(picture));
    rows->SetResolution(dpi, dpi);
    return rows;
  }

  std::optional<PageText> TextOfPage(int page) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int dpi = Resolution(page);
    if (dpi == 0) return std::nullopt;
    std::vector<LaidWord> words;
    if (LoadPdfModule()->words(pdf_.get(), page, AddWord, &words) != 1 || words.empty()) {
      return std::nullopt;
    }
    PageText text = LayOutPageText(words, dpi / 72.0);
    if (text.lines.empty()) return std::nullopt;
    return text;
  }

 private:
  // The resolution page `page` is drawn at; 0 (said) when it cannot be read or its size is
  // refused.
  int Resolution(int page) {
    double width = 0, height = 0;
    if (page < 0 || page >= page_count() ||
        LoadPdfModule()->page_size(pdf_.get(), page, &width, &height) != 1) {
      std::fprintf(stderr, "PDF error: page %d cannot be read\n", page + 1);
      return 0;
    }
    width = std::fabs(width);
    height = std::fabs(height);
    if (!(width >= 1.0 && height >= 1.0 && width <= kLargestPdfPagePoints &&
          height <= kLargestPdfPagePoints)) {
      std::fprintf(stderr,
                   "PDF error: page %d measures %.0f by %.0f points, outside 1 to %.0f (200 "
                   "inches) a side\n",
                   page + 1, width, height, kLargestPdfPagePoints);
      return 0;
    }
    return std::min(dots_per_inch_, PageResolution(width, height));
  }

  DocumentBytes bytes_;  // what Poppler reads from; goes after it
  std::unique_ptr<SonigrafPdf, PdfCloser> pdf_;
  int dots_per_inch_;
  std::mutex mutex_;
};

}  // namespace

DocumentPtr OpenPdfDocument(DocumentBytes bytes, int dots_per_inch) {
  if (!bytes || bytes->size() > kLargestPdfFile) {
    std::fprintf(stderr, "PDF error: the file is larger than 2 GB\n");
    return nullptr;
  }
  const uint64_t declared = LargestDeclaredObject(bytes->data(), bytes->size());
  if (declared > bytes->size() || declared > kMaxPdfObjects) {
    std::fprintf(stderr, "PDF error: the file declares %llu objects, more than %s\n",
                 static_cast<unsigned long long>(declared),
                 declared > bytes->size() ? "its bytes can hold" : "a PDF Sonigraf reads may have");
    return nullptr;
  }
  const PdfModule* module = LoadPdfModule();
  if (module == nullptr) return nullptr;
  int outcome = kSonigrafPdfUnreadable;
  std::unique_ptr<SonigrafPdf, PdfCloser> pdf(OpenWithModule(*module, *bytes, &outcome));
  if (!pdf) {
    std::fprintf(stderr, outcome == kSonigrafPdfLocked
                             ? "PDF error: the file is protected by a password\n"
                             : "PDF error: the file cannot be read as a PDF\n");
    return nullptr;
  }
  const int pages = module->page_count(pdf.get());
  if (pages < 1) {
    std::fprintf(stderr, "PDF error: the file has no pages\n");
    return nullptr;
  }
  if (pages > kMaxDocumentPages) {
    std::fprintf(stderr, "PDF error: the file has %d pages, more than %d\n", pages,
                 kMaxDocumentPages);
    return nullptr;
  }
  return std::make_shared<PdfDocument>(std::move(bytes), std::move(pdf), pages, dots_per_inch);
}
