// sonigraf-render: a picture in, its sound out as a WAV file. The same loaders and the same
// waveform as the viewer, for use without a window and for sharing a picture's sound.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image.h"
#include "image/image_load.h"
#include "sound/preferences.h"
#include "sound/wav.h"
#include "sound/waveform.h"

namespace {

const char kUsage[] =
    "Usage: sonigraf-render [--rate 11025|22050|44100] [--channel luminance|red|green|blue]\n"
    "                       [--direction normal|alternate] PICTURE OUTPUT\n"
    "\n"
    "Turns a picture into the sound Sonigraf plays for it and writes it as a 16-bit mono WAV\n"
    "file. OUTPUT - writes the WAV to standard output.\n"
    "Defaults: --rate 44100 --channel luminance --direction alternate.\n"
    "\n"
    "Pictures: JPEG, PNG, GIF (its first image) and WebP (its first frame), known by their\n"
    "content whatever their names; Targa, named .tga or ending with a Targa 2.0 footer.\n"
    "Transparent parts sound as the white they would show on a page.\n";

int UsageError(const char* why) {
  std::fprintf(stderr, "sonigraf-render: %s\n%s", why, kUsage);
  return 2;
}

// Looks `text` up in a table of names; -1 when it is not there.
struct Named {
  const char* name;
  int32_t value;
};

template <size_t N>
int32_t Lookup(const Named (&table)[N], const char* text) {
  for (const Named& entry : table) {
    if (std::strcmp(entry.name, text) == 0) return entry.value;
  }
  return -1;
}

const Named kRates[] = {{"11025", 11025}, {"22050", 22050}, {"44100", 44100}};
const Named kChannels[] = {
    {"luminance", kLuminance}, {"red", kRed}, {"green", kGreen}, {"blue", kBlue}};
const Named kDirections[] = {{"normal", kNormal}, {"alternate", kAlternate}};

// Writes the WAV into `path`. Into something that is not a file, such as /dev/null or a named
// pipe, it writes straight: there is no partial file to avoid, and renaming over it would
// replace the device itself. A file is written through a temporary file beside it, renamed
// into place, so a failed render never leaves a partial WAV, nor clobbers an older one.
bool WriteWavFile(const std::string& path, const uint16_t* values, size_t count, uint32_t rate) {
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = WriteWavValues(fd, values, count, rate);
    return close(fd) == 0 && ok;
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // as if the file had been created plainly
  bool ok = WriteWavValues(fd, values, count, rate);
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Preferences prefs;
  const char* positional[2] = {nullptr, nullptr};
  int positional_count = 0;

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const bool is_rate = std::strcmp(arg, "--rate") == 0;
    const bool is_channel = std::strcmp(arg, "--channel") == 0;
    const bool is_direction = std::strcmp(arg, "--direction") == 0;
    if (is_rate || is_channel || is_direction) {
      if (i + 1 >= argc) return UsageError((std::string(arg) + " needs a value").c_str());
      const char* value = argv[++i];
      const int32_t found = is_rate      ? Lookup(kRates, value)
                            : is_channel ? Lookup(kChannels, value)
                                         : Lookup(kDirections, value);
      if (found < 0) {
        return UsageError((std::string("unknown value for ") + arg + ": " + value).c_str());
      }
      (is_rate ? prefs.sample_rate : is_channel ? prefs.channel : prefs.direction) = found;
      continue;
    }
    if (arg[0] == '-' && arg[1] == '-') {
      return UsageError((std::string("unknown option ") + arg).c_str());
    }
    if (positional_count == 2) return UsageError("too many arguments");
    positional[positional_count++] = arg;
  }
  if (positional_count != 2) return UsageError("PICTURE and OUTPUT are needed");

  const char* picture = positional[0];
  const std::string output = positional[1];
  // The picture is never held whole: its rows go straight into the samples as they are
  // decoded, and only the samples (2 bytes a pixel) are kept until the mean is known.
  size_t size = 0;
  const Buffer<uint8_t> file = file_load(picture, &size);
  std::unique_ptr<RowSource> rows = file ? OpenPictureRows(file.get(), size, picture) : nullptr;
  if (!rows) {
    std::fprintf(stderr, "Error loading %s\n", picture);
    return 1;
  }
  const size_t count = size_t(rows->width()) * size_t(rows->height());
  const Buffer<uint16_t> samples = buffer_new<uint16_t>(count);
  const Buffer<uint32_t> row = buffer_new<uint32_t>(size_t(rows->width()));
  if (!samples || !row) {
    std::fprintf(stderr, "Not enough memory for the sound of %s\n", picture);
    return 1;
  }
  WaveformBuilder builder(rows->width(), rows->height(), prefs.channel, prefs.direction,
                          samples.get());
  for (int32_t y = 0; y < rows->height(); ++y) {
    const uint32_t* pixels = rows->NextRow(row.get());
    if (pixels == nullptr) {
      std::fprintf(stderr, "Error loading %s\n", picture);
      return 1;
    }
    builder.AddRow(pixels);
  }
  ToWavValues(samples.get(), count, builder.Offset());

  const uint32_t rate = uint32_t(prefs.sample_rate);
  const bool ok = output == "-" ? WriteWavValues(STDOUT_FILENO, samples.get(), count, rate)
                                : WriteWavFile(output, samples.get(), count, rate);
  if (!ok) {
    std::fprintf(stderr, "Error writing %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
