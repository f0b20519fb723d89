// sonigraf-render: a picture in, its sound out as a WAV file. The same loaders (and documents:
// a PDF's or a TIFF's page), the same picture sound and the same WAV writer as the viewer, whose
// Save sound writes the same bytes; for use without a window and for sharing a picture's sound.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "document/open_document.h"
#include "image/image.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/wav.h"

namespace {

const char kUsage[] =
    "Usage: sonigraf-render [--rate 11025|22050|44100] [--channel luminance|red|green|blue]\n"
    "                       [--direction normal|alternate] [--size original|small|medium|large]\n"
    "                       [--style samples|scan] [--emphasis light|dark|outlines]\n"
    "                       [--page N] [--] PICTURE OUTPUT\n"
    "       sonigraf-render --help | --version\n"
    "\n"
    "Turns a picture into the sound Sonigraf plays for it and writes it as a 16-bit mono WAV\n"
    "file. OUTPUT - writes the WAV to standard output.\n"
    "--size scales a larger picture down to fit 320 x 240 (small), 640 x 480 (medium) or\n"
    "1280 x 960 (large) before it becomes sound.\n"
    "--style samples makes one sample of each pixel, row by row; --style scan sweeps the\n"
    "picture from left to right, each row a tone, higher nearer the top (direction and size\n"
    "then change nothing).\n"
    "--emphasis says what the scan makes loud: the light parts of the picture (light),\n"
    "the dark parts, for lines and text on a white page (dark), or the outlines of its\n"
    "shapes, for photos (outlines). It changes nothing in the samples style.\n"
    "--page N sounds page N of a PDF or of a TIFF of several pages (a PDF's page drawn at\n"
    "300 dots per inch).\n"
    "Defaults: --rate 44100 --channel luminance --direction alternate --size original\n"
    "--style samples --emphasis light --page 1.\n"
    "\n"
    "Pictures: JPEG, PNG, GIF (its first image), WebP (its first frame), HEIC and AVIF,\n"
    "TIFF and BMP, known by their content whatever their names; Targa, named .tga or ending\n"
    "with a Targa 2.0 footer; and the pages of PDF documents. A photo is turned the right way\n"
    "up as its EXIF orientation says. Transparent parts sound as the white they would show on\n"
    "a page.\n"
    "-- ends the options, for a PICTURE or OUTPUT whose name begins with -.\n";

// Returns the exit status, so main can end with it in one statement. Status 2 marks a command line
// that can't be understood; main returns 1 when loading or writing fails.
int UsageError(const char* why) {
  std::fprintf(stderr, "sonigraf-render: %s\n%s", why, kUsage);
  return 2;
}

// One accepted spelling and the preference value it stands for. Values must not be negative:
// Lookup answers -1 for an unknown name, and main takes any value below 0 as that.
struct Named {
  const char* name;
  int32_t value;
};

// The names are compared as text, not as numbers, so 044100 is refused although it equals 44100.
const Named kRates[] = {{"11025", 11025}, {"22050", 22050}, {"44100", 44100}};
const Named kChannels[] = {
    {"luminance", kLuminance}, {"red", kRed}, {"green", kGreen}, {"blue", kBlue}};
const Named kDirections[] = {{"normal", kNormal}, {"alternate", kAlternate}};
const Named kSizes[] = {{"original", kSizeOriginal},
                        {"small", kSizeSmall},
                        {"medium", kSizeMedium},
                        {"large", kSizeLarge}};
const Named kStyles[] = {{"samples", kStyleSamples}, {"scan", kStyleScan}};
const Named kEmphases[] = {
    {"light", kEmphasisLight}, {"dark", kEmphasisDark}, {"outlines", kEmphasisOutlines}};

// The options that take a value: each sets one preference to the value its name stands for.
struct Option {
  const char* name;
  const Named* values;
  // Kept beside the pointer because `values` no longer carries the length of its array.
  size_t value_count;
  // A pointer to member, so one loop in main can set any of these preferences without a branch for
  // each option.
  int32_t Preferences::*field;

  // The value named `text`; -1 when the option has no such value.
  int32_t Lookup(const char* text) const {
    for (size_t i = 0; i < value_count; ++i) {
      if (std::strcmp(values[i].name, text) == 0) return values[i].value;
    }
    return -1;
  }
};

// A new option that picks from named values needs only its table, a row here and its lines in
// kUsage; the parsing in main stays as it is. The preference must be an int32_t.
const Option kOptions[] = {
    {"--rate", kRates, std::size(kRates), &Preferences::sample_rate},
    {"--channel", kChannels, std::size(kChannels), &Preferences::channel},
    {"--direction", kDirections, std::size(kDirections), &Preferences::direction},
    {"--size", kSizes, std::size(kSizes), &Preferences::listening_size},
    {"--style", kStyles, std::size(kStyles), &Preferences::style},
    {"--emphasis", kEmphases, std::size(kEmphases), &Preferences::emphasis},
};

// The pointer leads into kOptions, which lasts as long as the program. Names must match whole:
// --rat does not find --rate.
const Option* FindOption(const char* arg) {
  for (const Option& option : kOptions) {
    if (std::strcmp(option.name, arg) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // A preference whose option is not given keeps the value Preferences starts with, so the
  // Defaults in kUsage must agree with that type.
  Preferences prefs;
  int page = 1;
  const char* positional[2] = {nullptr, nullptr};
  int positional_count = 0;

  bool options_ended = false;
  // Options and names may be mixed in any order, and an option given twice keeps its last value. A
  // bad argument ends the run at once, so a --help after it is not reached.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "-" alone is a name (standard output, as OUTPUT); after "--" everything is.
    if (options_ended || arg[0] != '-' || arg[1] == '\0') {
      // Tested before the store, so a third name can't be written past the end of `positional`.
      if (positional_count == 2) return UsageError("too many arguments");
      positional[positional_count++] = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::puts("sonigraf-render (Sonigraf) " SONIGRAF_VERSION);
      return 0;
    }
    if (std::strcmp(arg, "--page") == 0) {
      if (i + 1 >= argc) return UsageError("--page needs a value");
      // The next argument is the value whatever it looks like, even one beginning with a dash;
      // moving `i` keeps the loop from reading it again.
      const char* value = argv[++i];
      char* end = nullptr;
      // strtol sets errno on overflow but never clears it, so an older error would otherwise make
      // a good number look bad.
      errno = 0;
      const long number = std::strtol(value, &end, 10);
      // The tests refuse, in turn, text without a number, trailing characters (3x), a number too
      // large for long, pages below 1, and a number the cast to int below could not hold.
      if (end == value || *end != '\0' || errno != 0 || number < 1 || number > INT32_MAX) {
        // The temporary string lives until the whole return expression is done, which is after
        // UsageError has printed it.
        return UsageError((std::string("--page needs a page number, not ") + value).c_str());
      }
      page = int(number);
      continue;
    }
    if (const Option* option = FindOption(arg)) {
      if (i + 1 >= argc) return UsageError((std::string(arg) + " needs a value").c_str());
      const char* value = argv[++i];
      const int32_t found = option->Lookup(value);
      if (found < 0) {
        return UsageError((std::string("unknown value for ") + arg + ": " + value).c_str());
      }
      // For --rate 22050, `field` is &Preferences::sample_rate and `found` is 22050, so this sets
      // prefs.sample_rate to 22050.
      prefs.*option->field = found;
      continue;
    }
    return UsageError((std::string("unknown option ") + arg).c_str());
  }
  // The loop lets no more than two names in, so this catches only too few.
  if (positional_count != 2) return UsageError("PICTURE and OUTPUT are needed");

  const char* picture = positional[0];
  const std::string output = positional[1];
  const DocumentPtr document = OpenDocument(picture);
  if (!document) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  // The lower bound was checked while parsing; the upper one is known only once the document is
  // open.
  if (page > document->page_count()) {
    std::fprintf(stderr, "sonigraf-render: %s has no page %d (its pages: %d)\n", picture, page,
                 document->page_count());
    return 1;
  }
  // Pages count from 1 on the command line and from 0 here: --page 3 opens page 2.
  std::unique_ptr<RowSource> rows = document->OpenPage(page - 1);
  if (!rows) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  // The picture is never held whole: its rows go straight into the samples as they are
  // decoded (through the scaler at a listening size), and only the samples, 2 bytes a pixel
  // heard, are kept until the mean is known.
  PictureSound sound;
  // Two failures are told apart: a false result is reported as a picture that can't be loaded,
  // while success without samples, tested next, is reported as too little memory.
  if (!MakePictureSound(*rows, prefs, &sound)) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  if (!sound.samples) {
    std::fprintf(stderr, "Not enough memory for the sound of %s\n", picture);
    return 1;
  }

  const uint32_t rate = uint32_t(prefs.sample_rate);
  // Only the exact name - means standard output, even after --; a file of that name can be given
  // as ./- instead. Messages on this path go to standard error, so they don't mix with the WAV's
  // bytes.
  const bool ok =
      output == "-"
          ? WriteWavTo(STDOUT_FILENO, sound.samples.get(), sound.count, sound.offset, rate)
          : WriteWavFile(output.c_str(), sound.samples.get(), sound.count, sound.offset, rate);
  if (!ok) {
    // errno still has to be the writer's here, so put no call that could change it between the
    // write and this message.
    std::fprintf(stderr, "Error writing %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
