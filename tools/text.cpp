// sonigraf-text: the text in a picture, on standard output. The same loaders as the viewer and
// the same recognition as its Read text (text/recognition.h), for use without a window. What the
// viewer shows above the text goes to standard error: how the page lay, and when the words may
// be misread; and when nothing was read, what may be wrong with the picture.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_load.h"
#include "text/recognition.h"

namespace {

const char kUsage[] =
    "Usage: sonigraf-text [--lang LANGS] [--tsv] [--] PICTURE\n"
    "       sonigraf-text --help | --version\n"
    "\n"
    "Prints the text in a picture, as Tesseract recognises it, to standard output (nothing\n"
    "when the picture holds no text). A page lying at any angle is turned upright first, and\n"
    "how it lay is said on standard error (\"The page was upside down.\"); so is a low\n"
    "confidence in the words, and, when no text is found, a blurred or very dark picture.\n"
    "A program's window and small type are read label by label, from enlarged copies: every\n"
    "title, line, button and header its own line, from the top and on one row from the left.\n"
    "--lang takes Tesseract's language codes joined by +, such as deu+eng; each needs its\n"
    "Debian package, such as tesseract-ocr-deu. Default: --lang eng.\n"
    "--tsv prints Tesseract's TSV instead: a row for the page, each block, paragraph, line and\n"
    "word, with its box in the picture's pixels (left, top, width, height) and confidence.\n"
    "\n"
    "Pictures: those Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, Targa),\n"
    "known by their content; transparent parts are read as white.\n"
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

}  // namespace

int main(int argc, char** argv) {
  const char* picture = nullptr;
  std::string languages = kDefaultTextLanguage;
  bool tsv = false;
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

  std::unique_ptr<RowSource> rows = OpenPicture(picture);
  ImagePtr image = rows ? ReadAllRows(*rows) : nullptr;
  if (!image) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  TextRecognition reading(*image, rows->y_resolution(), languages);
  image.reset();  // the reading has its own copy
  rows.reset();
  if (tsv) reading.KeepTsv();
  if (reading.Run() != TextOutcome::kRead) {
    std::fprintf(stderr, "Error reading the text in %s\n", picture);
    return 1;
  }
  for (const std::string& line : ReadingNotes(reading)) std::fprintf(stderr, "%s\n", line.c_str());
  const std::string& text = tsv ? reading.tsv() : reading.text();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("sonigraf-text: standard output");
    return 1;
  }
  return 0;
}
