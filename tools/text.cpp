// sonigraf-text: the text in a picture, or in a document's pages, on standard output. The same
// loaders and documents as the viewer and the same recognition as its Read text
// (text/recognition.h), for use without a window. What the viewer shows above the text goes to
// standard error: how the page lay, and when the words may be misread; and when nothing was read,
// what may be wrong with the picture.
//
// A document of pages (a PDF, a TIFF of several) prints each page's text followed by a form feed,
// as pdftotext does; a page that holds its text (a PDF made as text) gives that text, and the
// others are recognised. While one page is recognised the next is drawn, on a thread of its own.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/open_document.h"
#include "document/page_text.h"
#include "image/image.h"
#include "text/languages.h"
#include "text/recognition.h"

namespace {

const char kUsage[] =
    "Usage: sonigraf-text [--lang LANGS] [--pages PAGES] [--tsv] [--] PICTURE\n"
    "       sonigraf-text --help | --version\n"
    "\n"
    "Prints the text in a picture, as Tesseract recognises it, to standard output (nothing\n"
    "when the picture holds no text). A page lying at any angle is turned upright first, and\n"
    "how it lay is said on standard error (\"The page was upside down.\"); so is a low\n"
    "confidence in the words, and, when no text is found, a blurred or very dark picture.\n"
    "A program's window and small type are read label by label, from enlarged copies: every\n"
    "title, line, button and header its own line, from the top and on one row from the left.\n"
    "--lang takes Tesseract's language codes joined by +, such as deu+eng; each needs its\n"
    "Debian package, such as tesseract-ocr-deu. Default: the language of the locale (LC_ALL,\n"
    "LC_MESSAGES or LANG) with English, deu+eng for de_DE.UTF-8, when its data is installed;\n"
    "else eng.\n"
    "--tsv prints Tesseract's TSV instead: a row for the page, each block, paragraph, line and\n"
    "word, with its box in the picture's pixels (left, top, width, height) and confidence.\n"
    "\n"
    "A PDF, or a TIFF of several pages, prints the text of every page, each followed by a form\n"
    "feed; --pages chooses some, as 2, 2-3, 5- (to the end) or 1,3-4. A PDF's page is drawn at\n"
    "300 dots per inch. A page that holds its text as text (a PDF made by a word processor, or\n"
    "one given a text layer) gives that text, exactly, and its words (with confidence 100 in\n"
    "the TSV); a page that is a picture only is recognised. The TSV's page_num column numbers\n"
    "the pages.\n"
    "\n"
    "Pictures: those Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, Targa),\n"
    "known by their content, and PDF documents; transparent parts are read as white.\n"
    "-- ends the options, for a PICTURE whose name begins with -.\n";

// What is said beside the text, a sentence a line: how the page lay, then how far the words may
// be trusted; or, when no text was found, what may be wrong with the picture.
std::vector<std::string> ReadingNotes(const TextRecognition& reading) {
  std::vector<std::string> notes;
  const std::string lay = PageLayText(reading.lay());
  if (!lay.empty()) notes.push_back(lay);
  if (HasText(reading.text())) {
    const std::string confidence = ConfidenceText(reading.mean_confidence());
    if (!confidence.empty()) notes.push_back(confidence);
  } else {
    std::string faults = FaultText(reading.faults());
    if (!faults.empty()) {
      faults[0] = char(std::tolower(static_cast<unsigned char>(faults[0])));
      notes.push_back("No text found: " + faults);
    }
  }
  return notes;
}

int UsageError(const std::string& why) {
  std::fprintf(stderr, "sonigraf-text: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// A range of pages as --pages writes it, counted from 1; `last` 0 for "to the end".
struct PageRange {
  int first = 1, last = 0;
};

// The number at the start of `text`, moving past it; 0 when there is none or it is too large.
int PageNumber(const char** text) {
  const char* start = *text;
  if (!std::isdigit(static_cast<unsigned char>(*start))) return 0;
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(start, &end, 10);
  if (errno != 0 || number > INT_MAX) return 0;
  *text = end;
  return int(number);
}

// The ranges of --pages: "2", "2-3", "5-", joined by commas. Nothing for anything else.
std::optional<std::vector<PageRange>> ParsePages(const char* text) {
  std::vector<PageRange> ranges;
  for (;;) {
    PageRange range;
    range.first = range.last = PageNumber(&text);
    if (range.first < 1) return std::nullopt;
    if (*text == '-') {
      ++text;
      range.last = *text == '\0' || *text == ',' ? 0 : PageNumber(&text);
      if (range.last != 0 && range.last < range.first) return std::nullopt;
      if (range.last == 0 && *text != '\0' && *text != ',') return std::nullopt;
    }
    ranges.push_back(range);
    if (*text == '\0') return ranges;
    if (*text++ != ',') return std::nullopt;
  }
}

// A page ready to be read: its picture and resolution, and its own text when it holds one.
struct LoadedPage {
  ImagePtr image;
  int32_t resolution = 0;
  std::optional<PageText> text;
};

LoadedPage LoadPage(Document& document, int page) {
  LoadedPage loaded;
  std::unique_ptr<RowSource> rows = document.OpenPage(page);
  if (!rows) return loaded;
  loaded.resolution = rows->y_resolution();
  loaded.image = ReadAllRows(*rows);
  if (loaded.image) loaded.text = document.TextOfPage(page);
  return loaded;
}

// What reading a page printed, and whether it was read.
struct PageOutput {
  std::string out;  // the text, or the TSV's rows
  bool read = false;
};

PageOutput ReadPage(LoadedPage page, int page_number, const std::string& languages, bool tsv,
                    bool paged, const char* name) {
  PageOutput output;
  const std::string label =
      paged ? std::string(name) + ", page " + std::to_string(page_number) : std::string(name);
  if (!page.image) {
    std::fprintf(stderr, "Error loading %s\n", label.c_str());
    return output;
  }
  if (page.text) {
    output.out = tsv ? PageTextTsv(*page.text, page_number, page.image->width, page.image->height)
                     : page.text->text;
    output.read = true;
    return output;
  }
  TextRecognition reading(*page.image, page.resolution, languages);
  page.image.reset();  // the reading has its own copy
  if (tsv) reading.KeepTsv();
  if (reading.Run() != TextOutcome::kRead) {
    std::fprintf(stderr, "Error reading the text in %s\n", label.c_str());
    return output;
  }
  for (const std::string& line : ReadingNotes(reading)) {
    std::fprintf(stderr, "%s%s\n",
                 paged ? ("Page " + std::to_string(page_number) + ": ").c_str() : "", line.c_str());
  }
  if (tsv) {
    // Tesseract's heading goes first, once; its rows number the page.
    const std::string& all = reading.tsv();
    const std::string rows = all.substr(std::min(all.size(), std::strlen(kTsvHeading)));
    output.out = paged ? TsvOfPage(rows, page_number) : rows;
  } else {
    output.out = reading.text();
  }
  output.read = true;
  return output;
}

bool Print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  const char* picture = nullptr;
  std::string languages = DefaultTextLanguages();
  bool tsv = false;
  const char* pages_option = nullptr;
  std::vector<PageRange> ranges;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "-" alone is a name; after "--" everything is.
    if (options_ended || arg[0] != '-' || arg[1] == '\0') {
      if (picture != nullptr) return UsageError("only one PICTURE is read");
      picture = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_ended = true;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::puts("sonigraf-text (Sonigraf) " SONIGRAF_VERSION);
      return 0;
    } else if (std::strcmp(arg, "--tsv") == 0) {
      tsv = true;
    } else if (std::strcmp(arg, "--lang") == 0) {
      if (i + 1 >= argc) return UsageError("--lang needs a value");
      languages = argv[++i];
      if (TextLanguageCodes(languages).empty()) {
        return UsageError("--lang needs language codes, such as eng or deu+eng");
      }
    } else if (std::strcmp(arg, "--pages") == 0) {
      if (i + 1 >= argc) return UsageError("--pages needs a value");
      pages_option = argv[++i];
      std::optional<std::vector<PageRange>> parsed = ParsePages(pages_option);
      if (!parsed) return UsageError("--pages needs page numbers, such as 2, 2-3, 5- or 1,3-4");
      ranges = std::move(*parsed);
    } else {
      return UsageError(std::string("unknown option ") + arg);
    }
  }
  if (picture == nullptr) return UsageError("PICTURE is needed");

  // Every language is checked before anything is read: Tesseract would read with the others.
  const std::vector<std::string> missing = MissingTextLanguages(TextLanguageCodes(languages));
  for (const std::string& code : missing) {
    std::fprintf(stderr, "%s\n", MissingLanguageText(code).c_str());
  }
  if (!missing.empty()) return 1;

  const DocumentPtr document = OpenDocument(picture);
  if (!document) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  const int count = document->page_count();
  std::vector<int> pages;  // from 0
  if (ranges.empty()) ranges.push_back({1, 0});
  for (const PageRange& range : ranges) {
    const int last = range.last == 0 ? count : range.last;
    if (last > count || range.first > count) {
      std::fprintf(stderr, "sonigraf-text: --pages %s: %s has %d page%s\n", pages_option, picture,
                   count, count == 1 ? "" : "s");
      return 1;
    }
    for (int page = range.first; page <= last; ++page) pages.push_back(page - 1);
  }

  const bool paged = document->has_pages();
  bool all_read = true;
  bool headed = !tsv;  // the TSV's heading goes before the first page read
  // The next page is drawn while this one is read.
  std::future<LoadedPage> next =
      std::async(std::launch::async, LoadPage, std::ref(*document), pages[0]);
  for (size_t i = 0; i < pages.size(); ++i) {
    LoadedPage page = next.get();
    if (i + 1 < pages.size()) {
      next = std::async(std::launch::async, LoadPage, std::ref(*document), pages[i + 1]);
    }
    const PageOutput output =
        ReadPage(std::move(page), pages[i] + 1, languages, tsv, paged, picture);
    all_read = all_read && output.read;
    const bool heading = output.read && !std::exchange(headed, headed || output.read);
    // Each page of a document ends in a form feed, as pdftotext ends it; a picture's text is
    // Tesseract's alone.
    if ((heading && !Print(kTsvHeading)) || !Print(output.out) || (paged && !tsv && !Print("\f")) ||
        std::fflush(stdout) != 0) {
      std::perror("sonigraf-text: standard output");
      return 1;
    }
  }
  return all_read ? 0 : 1;
}
