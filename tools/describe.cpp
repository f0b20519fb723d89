// sonigraf-describe: what pictures show, on standard output: each picture's size, its colours,
// its faces (faces/face_detector.h) and the photo check (photo/photo_check.h), as the viewer's
// Describe and Check photo say them; or, with --json, one line of JSON for each picture. A PDF
// or a TIFF of several pages (document/document.h) is described page by page.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/open_document.h"
#include "faces/face_detector.h"
#include "faces/face_words.h"
#include "image/image.h"
#include "photo/photo_check.h"
#include "viewer/explore.h"

namespace {

const char kUsage[] =
    "Usage: sonigraf-describe [--json] [--] PICTURE...\n"
    "       sonigraf-describe --help | --version\n"
    "\n"
    "Tells what each picture shows: its size, its colours, the faces in it (seen from the\n"
    "front, one line each: size, place, and the box x y width height in the picture's pixels,\n"
    "which may reach past an edge that cuts the face off), and the photo check: whether it\n"
    "looks sharp or blurred, is well lit, very dark or very bright, and the faces told in a\n"
    "sentence. A blank line parts the pictures.\n"
    "--json prints one line for each picture instead, holding one JSON object: file, width,\n"
    "height, faces (x, y, width, height, size, place, cut), blurred and light; or file and\n"
    "error for a picture that cannot be loaded.\n"
    "A PDF, or a TIFF of several pages, is described page by page, each page named as\n"
    "\"letter.pdf, page 2 of 5\" (its JSON object has a page number after file); a PDF's page\n"
    "is drawn at 300 dots per inch.\n"
    "\n"
    "Pictures: those Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, Targa),\n"
    "known by their content, as they are shown (a photo's EXIF orientation applied), and PDF\n"
    "documents.\n"
    "-- ends the options, for a PICTURE whose name begins with -.\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "sonigraf-describe: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// `text` as a JSON string: quotes and backslashes escaped, control characters as \u00XX, and
// each byte that is no part of well-formed UTF-8 (a file name need not be) as U+FFFD.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char c = bytes[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      ++i;
    } else if (c < 0x80) {
      out += char(c);
      ++i;
    } else {
      // The length of the sequence this byte starts, and the least code point it may hold.
      const size_t length = c >= 0xF0 && c <= 0xF4  ? 4
                            : c >= 0xE0             ? 3
                            : c >= 0xC2 && c < 0xE0 ? 2
                                                    : 0;
      uint32_t point = length == 4 ? c & 0x07 : length == 3 ? c & 0x0F : c & 0x1F;
      bool good = length > 0 && i + length <= size;
      for (size_t k = 1; good && k < length; ++k) {
        good = (bytes[i + k] & 0xC0) == 0x80;
        point = point << 6 | (bytes[i + k] & 0x3F);
      }
      const uint32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
      good = good && point >= least && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
      if (good) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\\ufffd";
        ++i;
      }
    }
  }
  return out + "\"";
}

std::string Box(const FaceBox& face) {
  return std::to_string(face.x) + " " + std::to_string(face.y) + " " + std::to_string(face.width) +
         " " + std::to_string(face.height);
}

// What is printed for a picture that has loaded: `file` named as `name` ("letter.pdf, page 2 of
// 5"), its page number in the JSON when `page` (from 1) is not 0.
std::string Described(const std::string& file, const std::string& name, int page,
                      const Image& picture, bool json) {
  const int32_t width = picture.width, height = picture.height;
  const std::vector<FaceBox> faces =
      TellingOrder(FindFaces(picture).value_or(std::vector<FaceBox>{}), width, height);
  const PhotoMeasures measures = MeasurePhoto(picture);
  std::string out;
  if (!json) {
    out = name + ": " + std::to_string(width) + " by " + std::to_string(height) + " pixels\n";
    out += DescribeColours(picture) + "\n";
    for (size_t i = 0; i < faces.size(); ++i) {
      out += "face " + std::to_string(i + 1) + ": " + SizeWord(SizeOf(faces[i], width)) + ", " +
             PlaceWord(PlaceOf(faces[i], width, height)) + ", " + Box(faces[i]) + "\n";
    }
    return out + PhotoCheckText(measures, faces, width, height) + "\n";
  }
  out = "{\"file\": " + JsonString(file) +
        (page != 0 ? ", \"page\": " + std::to_string(page) : std::string()) +
        ", \"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
        ", \"faces\": [";
  for (size_t i = 0; i < faces.size(); ++i) {
    const FaceBox& face = faces[i];
    if (i > 0) out += ", ";
    out += "{\"x\": " + std::to_string(face.x) + ", \"y\": " + std::to_string(face.y) +
           ", \"width\": " + std::to_string(face.width) +
           ", \"height\": " + std::to_string(face.height) + ", \"size\": \"" +
           SizeWord(SizeOf(face, width)) + "\", \"place\": \"" +
           PlaceWord(PlaceOf(face, width, height)) + "\", \"cut\": [";
    const std::vector<std::string> edges = EdgeWords(CutEdges(face, width, height));
    for (size_t k = 0; k < edges.size(); ++k) out += (k > 0 ? ", \"" : "\"") + edges[k] + "\"";
    out += "]}";
  }
  return out + "], \"blurred\": " + (LooksBlurred(measures) ? "true" : "false") +
         ", \"light\": \"" + LightWords(LightOf(measures)) + "\"}\n";
}

bool Print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> pictures;
  bool json = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // "-" alone is a name; after "--" everything is.
    if (options_ended || arg[0] != '-' || arg[1] == '\0') {
      pictures.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      options_ended = true;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::puts("sonigraf-describe (Sonigraf) " SONIGRAF_VERSION);
      return 0;
    } else if (std::strcmp(arg, "--json") == 0) {
      json = true;
    } else {
      return UsageError(std::string("unknown option ") + arg);
    }
  }
  if (pictures.empty()) return UsageError("PICTURE is needed");

  int status = 0;
  bool first = true;
  for (const char* file : pictures) {
    const DocumentPtr document = OpenDocument(file);
    const int count = document ? document->page_count() : 1;
    for (int page = 0; page < count; ++page) {
      ImagePtr picture;
      if (document) {
        std::unique_ptr<RowSource> rows = document->OpenPage(page);
        if (rows) picture = ReadAllRows(*rows);
      }
      const bool paged = document && document->has_pages();
      const std::string name = paged ? PageName(file, document.get(), page) : file;
      std::string out;
      if (!picture) {
        std::fprintf(stderr, "Error loading %s\n", name.c_str());
        status = 1;
        if (!json) continue;
        out = "{\"file\": " + JsonString(file) +
              (paged ? ", \"page\": " + std::to_string(page + 1) : std::string()) +
              ", \"error\": " + JsonString("Error loading " + name) + "}\n";
      } else {
        out = Described(file, name, paged ? page + 1 : 0, *picture, json);
      }
      if (!json && !first) out = "\n" + out;
      first = false;
      // Each picture's lines as soon as they are known: a long list is heard as it goes.
      if (!Print(out) || std::fflush(stdout) != 0) {
        std::perror("sonigraf-describe: standard output");
        return 1;
      }
    }
  }
  return status;
}
