// Reading the text in pictures: sonigraf-text run as a user runs it, what it prints compared
// with the words written and with what the `tesseract` command prints for the same file; the
// errors it reports; and a reading watched and cancelled from another thread.
//
// Recognition takes a good part of a second even for the small pictures here, so each picture
// is read once by each program, and the checks share the readings.
#include <allheaders.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "image/image_load.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "tests/support/shell.h"
#include "tests/support/test_support.h"
#include "tests/support/text_pictures.h"
#include "text/recognition.h"

namespace {

JpegLayout GreyJpeg() {
  JpegLayout layout;
  layout.colours = JpegLayout::Colours::kGreyscale;
  return layout;
}

Ran SonigrafText(const TempDir& dir, const std::string& args) {
  return Shell(dir, std::string(SONIGRAF_TEXT) + " " + args);
}

// What the `tesseract` command prints for `path` (without options it reads as sonigraf-text
// does: English, the whole page laid out). Newer Tesseract versions than Debian's 5.3 end a
// page with a form feed, which 5.3 writes only between pages.
Ran TesseractCommand(const TempDir& dir, const std::string& path, const std::string& env = "") {
  Ran ran = Shell(dir, env + " tesseract " + Quoted(path) + " -");
  if (!ran.out.empty() && ran.out.back() == '\f') ran.out.pop_back();
  return ran;
}

// A screenshot's page: a heading over lines of small type.
TextPicture ScreenPage() {
  TextPicture page{640, 250, 0xFFFFFF, false, {}};
  page.blocks.push_back({24, 20, 28, {"Weekly garden notes"}});
  page.blocks.push_back(
      {24,
       80,
       15,
       {"Water the tomatoes every morning before nine",
        "Plant the onions in the north corner of the bed",
        "Order seeds for beans carrots and lettuce", "Mend the fence beside the old apple tree"}});
  return page;
}

// Light type on a dark ground, as on a phone's screen at night.
TextPicture LightOnDark() {
  TextPicture page{520, 150, 0x1E2430, false, {}};
  page.blocks.push_back({24, 24, 24, {"Battery low", "Connect the charger now"}, 0xF2F2F2});
  return page;
}

// Type over nothing: the rest of the picture fully transparent, read as white.
TextPicture OverTransparency() {
  TextPicture page{500, 140, 0xFFFFFF, true, {}};
  page.blocks.push_back({20, 24, 24, {"Exit through the side door", "Lift out of order"}});
  return page;
}

// A printed letter, in serif type on off-white paper.
TextPicture Letter() {
  TextPicture page{620, 260, 0xF4F1EA, false, {}};
  page.blocks.push_back(
      {28,
       24,
       19,
       {"Dear Mrs Fletcher", "Thank you for your letter of the third of May",
        "The parcel will reach you on Friday morning", "Yours sincerely", "Thomas Wright"},
       0x202020,
       true});
  return page;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The words written that `found` misses must be few, and each one the `tesseract` command
// misses too: a slip of Tesseract's, not of the pixels it was given.
void ExpectWordsRead(const std::vector<std::string>& written, const std::string& found,
                     const std::string& tesseract_found) {
  const std::vector<std::string> missing = WordsMissing(written, WordsOf(found));
  EXPECT_LE(missing.size(), written.size() / 10) << "missing: " << Joined(missing) << "\nread:\n"
                                                 << found;
  const std::vector<std::string> tesseract_missing =
      WordsMissing(written, WordsOf(tesseract_found));
  EXPECT_EQ(WordsMissing(missing, tesseract_missing), std::vector<std::string>{})
      << "read:\n"
      << found << "\nthe tesseract command read:\n"
      << tesseract_found;
}

// A PNG stating `dpi` dots per inch both ways, as pixels per metre.
std::vector<uint8_t> PngAt(const Image& image, uint32_t dpi) {
  PngLayout layout;
  layout.phys_unit = 1;
  layout.x_per_unit = layout.y_per_unit = uint32_t(dpi / 0.0254 + 0.5);
  return EncodePng(image, layout);
}

// A JPEG whose JFIF segment states `dpi` dots per inch both ways.
std::vector<uint8_t> JpegAt(const Image& image, unsigned dpi) {
  JpegLayout layout;
  layout.density_unit = 1;
  layout.x_density = layout.y_density = dpi;
  return EncodeJpeg(image, layout);
}

// The resolution the loader reads from `path`, down the picture; -1 when it does not load.
int32_t LoadedResolution(const std::string& path) {
  const std::unique_ptr<RowSource> rows = OpenPicture(path.c_str());
  return rows ? rows->y_resolution() : -1;
}

class TextTool : public ::testing::Test {
 protected:
  TempDir dir_;
};

}  // namespace

// For a PNG or a JPEG, what sonigraf-text prints is what the `tesseract` command prints, byte
// for byte; and that is the words written, short of Tesseract's own slips.
TEST_F(TextTool, ReadsWhatTheTesseractCommandReads) {
  struct Case {
    const char* name;
    TextPicture picture;
    bool jpeg;
  } cases[] = {
      {"screen.png", ScreenPage(), false},
      {"dark.png", LightOnDark(), false},
      {"sign.png", OverTransparency(), false},
      {"letter.jpg", Letter(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePtr image = DrawTextPicture(c.picture);
    const std::string path = dir_.File(c.name);
    ASSERT_TRUE(WriteFileBytes(
        path, c.jpeg ? EncodeJpeg(*image) : EncodePng(*image, {c.picture.transparent})));
    const Ran ours = SonigrafText(dir_, Quoted(path));
    const Ran theirs = TesseractCommand(dir_, path);
    ASSERT_EQ(ours.status, 0) << ours.err;
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(ours.out, theirs.out);
    ExpectWordsRead(c.picture.Words(), ours.out, theirs.out);
    // Tesseract's own words (its estimate of the resolution) are kept off standard output.
    EXPECT_NE(ours.err.find("Estimating resolution"), std::string::npos) << ours.err;
  }
}

// For a straight page, --tsv writes what `tesseract PICTURE - tsv` writes, byte for byte: a row
// for the page, each block, paragraph, line and word, with its box and confidence.
TEST_F(TextTool, WritesTheTsvTheTesseractCommandWrites) {
  const struct {
    const char* name;
    TextPicture picture;
    bool jpeg;
  } cases[] = {
      {"screen.png", ScreenPage(), false},
      {"letter.jpg", Letter(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePtr image = DrawTextPicture(c.picture);
    const std::string path = dir_.File(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.jpeg ? EncodeJpeg(*image) : EncodePng(*image)));
    const Ran ours = SonigrafText(dir_, "--tsv " + Quoted(path));
    const Ran theirs = Shell(dir_, "tesseract " + Quoted(path) + " - tsv");
    ASSERT_EQ(ours.status, 0) << ours.err;
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_NE(ours.out.find("\n5\t1\t"), std::string::npos) << "no word rows";
  }
}

// The resolution a file states tells Tesseract the size of the type: stated at 600 dots per
// inch, 20-pixel type is small print, which Tesseract reads differently than the same type at
// the resolution it would estimate. It is passed on as the `tesseract` command passes it.
TEST_F(TextTool, PassesOnTheResolutionTheFileStates) {
  TextPicture page{700, 200, 0xFFFFFF, false, {}};
  page.blocks.push_back(
      {20,
       20,
       20,
       {"Water the tomatoes every morning before nine", "Plant the onions in the north corner",
        "Order seeds for beans carrots and lettuce"}});
  const ImagePtr image = DrawTextPicture(page);
  const std::string plain = dir_.File("plain.png");
  ASSERT_TRUE(WriteFileBytes(plain, EncodePng(*image)));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"600dpi.png", PngAt(*image, 600)},
      {"600dpi.jpg", JpegAt(*image, 600)},
  };
  std::string unstated;  // what the command reads in the picture when no resolution is stated
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    EXPECT_EQ(LoadedResolution(path), 600);
    if (unstated.empty()) unstated = TesseractCommand(dir_, plain).out;
    const Ran ours = SonigrafText(dir_, Quoted(path));
    const Ran theirs = TesseractCommand(dir_, path);
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_NE(theirs.out, unstated) << "the stated resolution made no difference";
  }
}

// A photo taken with the phone turned: its pixels lie on their side, and its Exif orientation
// says how to turn them. Sonigraf reads it the right way up (the `tesseract` command, which
// ignores the orientation, reads it on its side).
TEST_F(TextTool, ReadsAPhotoTheWayUpItsOrientationSays) {
  const TextPicture letter = Letter();
  const ImagePtr upright = DrawTextPicture(letter);
  // Turned a quarter anticlockwise as stored; orientation 6 turns it clockwise again.
  const int width = upright->width, height = upright->height;
  const ImagePtr stored =
      MakeImage(height, width, [&](int x, int y) { return upright->at(width - 1 - y, x); });
  const std::string path = dir_.File("turned.jpg");
  JpegLayout turned;
  turned.app1 = {ExifBlock(6)};
  ASSERT_TRUE(WriteFileBytes(path, EncodeJpeg(*stored, turned)));
  const ImagePtr loaded = image_load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->width, width);
  const std::string upright_path = dir_.File("upright.jpg");
  ASSERT_TRUE(WriteFileBytes(upright_path, EncodeJpeg(*upright)));
  const Ran ours = SonigrafText(dir_, Quoted(path));
  ASSERT_EQ(ours.status, 0) << ours.err;
  ExpectWordsRead(letter.Words(), ours.out, TesseractCommand(dir_, upright_path).out);
  const std::vector<std::string> sideways = WordsOf(TesseractCommand(dir_, path).out);
  EXPECT_GT(WordsMissing(letter.Words(), sideways).size(), letter.Words().size() / 2)
      << "the tesseract command read the turned photo";
}

// A picture without text prints nothing, and that is no error. Any picture Sonigraf reads will
// do, whatever the `tesseract` command reads: a Targa file.
TEST_F(TextTool, APictureWithoutTextPrintsNothing) {
  const ImagePtr shapes = MakeImage(300, 200, [](int x, int y) {
    const bool disc = (x - 90) * (x - 90) + (y - 100) * (y - 100) < 50 * 50;
    return disc ? Rgb(200, 40, 40) : Rgb(uint32_t(x * 255 / 299), 180, uint32_t(y));
  });
  ASSERT_TRUE(WriteFileBytes(dir_.File("shapes.tga"), EncodeTarga(*shapes)));
  const Ran ran = SonigrafText(dir_, Quoted(dir_.File("shapes.tga")));
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
}

// Every language is checked before anything is read, in the folder Tesseract itself reads
// (TESSDATA_PREFIX when it is set); each missing one gets its line.
TEST_F(TextTool, SaysWhichLanguagesAreNotInstalled) {
  const ImagePtr image = DrawTextPicture(LightOnDark());
  const std::string picture = dir_.File("dark.png");
  ASSERT_TRUE(WriteFileBytes(picture, EncodePng(*image)));
  std::filesystem::create_directory(dir_.File("empty"));
  struct Case {
    std::string env, args, err;
  } cases[] = {
      // A code no Tesseract language has (German's data, deu, is installed for the tests).
      {"", "--lang qaa", "No text recognition data for qaa (Debian package tesseract-ocr-qaa)\n"},
      // Tesseract would read this with eng alone.
      {"", "--lang eng+xyz+chi_sim",
       "No text recognition data for xyz (Debian package tesseract-ocr-xyz)\n"
       "No text recognition data for chi_sim (Debian package tesseract-ocr-chi-sim)\n"},
      {"", "--lang script/Latin", "No text recognition data for script/Latin\n"},
      {"TESSDATA_PREFIX=" + Quoted(dir_.File("empty")), "",
       "No text recognition data for eng (Debian package tesseract-ocr-eng)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env + " " + c.args);
    const Ran ran = Shell(dir_, c.env + " " + SONIGRAF_TEXT + " " + c.args + " " + Quoted(picture));
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, c.err);
  }

  // The English data, found through TESSDATA_PREFIX in a folder of its own, reads as it does
  // from Tesseract's own folder.
  const std::string folder = dir_.File("tessdata");
  std::filesystem::create_directory(folder);
  const Ran listed = Shell(dir_, "tesseract --list-langs");
  const size_t quote = listed.out.find('"');
  ASSERT_NE(quote, std::string::npos) << listed.out;
  const std::string data =
      listed.out.substr(quote + 1, listed.out.find('"', quote + 1) - quote - 1);
  std::filesystem::create_symlink(data + "/eng.traineddata", folder + "/eng.traineddata");
  const Ran ours = Shell(
      dir_, "TESSDATA_PREFIX=" + Quoted(folder) + " " + SONIGRAF_TEXT + " " + Quoted(picture));
  EXPECT_EQ(ours.status, 0) << ours.err;
  ExpectWordsRead(LightOnDark().Words(), ours.out, ours.out);
}

TEST_F(TextTool, UsageAndLoadingErrors) {
  ASSERT_TRUE(WriteFileBytes(dir_.File("notes.txt"), {'h', 'i'}));
  ASSERT_TRUE(WriteFileBytes(dir_.File("-dash.txt"), {'h', 'i'}));
  const std::string kNotAPicture =
      "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, or Targa "
      "named .tga)\n";
  const std::string kBadPages =
      "sonigraf-text: --pages needs page numbers, such as 2, 2-3, 5- or 1,3-4\n";
  struct Case {
    std::string args;
    int status;
    std::string err;  // the first line of standard error
  } cases[] = {
      {"", 2, "sonigraf-text: PICTURE is needed\n"},
      {"a.png b.png", 2, "sonigraf-text: only one PICTURE is read\n"},
      {"--language eng a.png", 2, "sonigraf-text: unknown option --language\n"},
      {"-x a.png", 2, "sonigraf-text: unknown option -x\n"},
      {"a.png --lang", 2, "sonigraf-text: --lang needs a value\n"},
      {"--lang + a.png", 2, "sonigraf-text: --lang needs language codes, such as eng or deu+eng\n"},
      {"a.png --pages", 2, "sonigraf-text: --pages needs a value\n"},
      {"--pages 0 a.png", 2, kBadPages},
      {"--pages 3-2 a.png", 2, kBadPages},
      {"--pages 2,x a.png", 2, kBadPages},
      {"--pages 2--3 a.png", 2, kBadPages},
      {"missing.png", 1, "Error loading missing.png\n"},
      {"notes.txt", 1, kNotAPicture},
      {"-- -dash.txt", 1, kNotAPicture},  // a name, after --
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Ran ran =
        Shell(dir_, "cd " + Quoted(dir_.path()) + " && " + SONIGRAF_TEXT + " " + c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n') + 1), c.err);
    if (c.status == 2) {
      EXPECT_NE(ran.err.find(
                    "Usage: sonigraf-text [--lang LANGS] [--pages PAGES] [--tsv] [--] PICTURE\n"),
                std::string::npos);
    } else if (c.err == kNotAPicture) {
      EXPECT_EQ(ran.err,
                kNotAPicture + "Error loading " + c.args.substr(c.args.rfind(' ') + 1) + "\n");
    }
  }

  const Ran help = SonigrafText(dir_, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(
                "Usage: sonigraf-text [--lang LANGS] [--pages PAGES] [--tsv] [--] PICTURE\n", 0),
            0u);
  EXPECT_NE(help.out.find("--tsv prints Tesseract's TSV"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Ran version = SonigrafText(dir_, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "sonigraf-text (Sonigraf) " SONIGRAF_PROJECT_VERSION "\n");
}

// Tesseract is given the picture as the `tesseract` command gives it the same file: the pixels
// Leptonica reads, every colour of every pixel in place. Over transparency, Leptonica's
// blending with white (in floating point, cut down to whole numbers) can come out one below
// the loader's exactly rounded (c·a + 255·(255 − a) + 127) / 255.
TEST(TextRecognition, TesseractIsGivenWhatLeptonicaReadsFromTheFile) {
  TempDir dir;
  const ImagePtr noise = NoiseImage(67, 31, 3);
  PngSamples grey;
  grey.colours = PngSamples::Colours::kGrey;
  grey.width = 45, grey.height = 20;
  for (int i = 0; i < 45 * 20; ++i) grey.values.push_back(uint16_t(i * 7 % 256));
  // Every alpha over a range of colours.
  const ImagePtr translucent = MakeImage(256, 24, [](int x, int y) {
    return uint32_t(x) << 24 | Rgb(uint32_t(y * 11), uint32_t(255 - y * 9), uint32_t(x ^ y));
  });
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int below;  // how far below the loader's value Leptonica's may be
  } cases[] = {
      {"rgb.png", EncodePng(*noise), 0},
      {"grey.png", EncodePng(grey), 0},
      {"translucent.png", EncodePng(*translucent, {true}), 1},
      {"colour.jpg", EncodeJpeg(*noise), 0},
      {"grey.jpg", EncodeJpeg(*noise, GreyJpeg()), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    const ImagePtr image = image_load(path.c_str());
    ASSERT_NE(image, nullptr);
    Pix* ours = TesseractPicture(*image);
    Pix* read = pixRead(path.c_str());
    ASSERT_NE(read, nullptr);
    Pix* opaque = pixGetSpp(read) == 4 ? pixRemoveAlpha(read) : pixClone(read);
    Pix* theirs = pixConvertTo32(opaque);
    ASSERT_EQ(pixGetWidth(ours), pixGetWidth(theirs));
    ASSERT_EQ(pixGetHeight(ours), pixGetHeight(theirs));
    EXPECT_EQ(pixGetDepth(ours), 32);
    int differences = 0;
    for (int y = 0; y < pixGetHeight(ours); ++y) {
      for (int x = 0; x < pixGetWidth(ours); ++x) {
        uint32_t a = 0, b = 0;
        pixGetPixel(ours, x, y, &a);
        pixGetPixel(theirs, x, y, &b);
        bool same = true;
        for (int shift : {8, 16, 24}) {
          const int below = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
          same &= below >= 0 && below <= c.below;
        }
        if (!same && differences++ < 5) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << (a >> 8) << " for "
                        << (b >> 8);
        }
      }
    }
    EXPECT_EQ(differences, 0);
    for (Pix* pix : {ours, read, opaque, theirs}) pixDestroy(&pix);
  }
}

// A reading runs on one thread while another watches its progress and stops it: Run returns
// for the cancel, well before the page's words are all read.
TEST(TextRecognition, ProgressRisesAndCancelStopsTheReading) {
  TextPicture page{1400, 1000, 0xFFFFFF, false, {}};
  const std::vector<std::string> words = ProseWords(600, 5);
  std::vector<std::string> lines(1);
  for (const std::string& word : words) {
    if (lines.back().size() + word.size() > 70) lines.emplace_back();
    lines.back() += word + " ";
  }
  page.blocks.push_back({40, 30, 22, lines});
  const ImagePtr image = DrawTextPicture(page);

  TextRecognition reading(*image, 0);
  TextOutcome outcome = TextOutcome::kRead;
  std::thread thread([&] { outcome = reading.Run(); });
  std::vector<int> seen = {reading.Progress()};
  while (seen.back() < 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    seen.push_back(reading.Progress());
  }
  reading.Cancel();
  thread.join();
  EXPECT_EQ(outcome, TextOutcome::kCancelled);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LT(seen.back(), 100);
  EXPECT_EQ(reading.Progress(), 100);  // it has returned
  EXPECT_EQ(reading.text(), "");

  // Cancelled before it starts, a reading does not start.
  TextRecognition early(*image, 0);
  early.Cancel();
  EXPECT_EQ(early.Run(), TextOutcome::kCancelled);
}

int main(int argc, char** argv) {
  // The pictures are drawn with Qt's fonts, without a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
