// The render tool, run as a user would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "image/heif.h"
#include "image/jpeg.h"
#include "image/scale.h"
#include "image/writers/bmp_write.h"
#include "image/writers/gif_write.h"
#include "image/writers/heif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/tiff_write.h"
#include "image/writers/webp_write.h"
#include "sound/preferences.h"
#include "sound/scan.h"
#include "sound/waveform.h"
#include "tests/support/test_support.h"

namespace {

// status is the tool's exit status, or -1 when the shell running it did not exit normally. err
// holds whatever landed in stderr.txt, so an exact comparison with it also catches stray lines.
struct RunResult {
  int status;
  std::string err;
};

// Runs the tool with `args` (already quoted for the shell), standard error captured.
RunResult Render(const TempDir& dir, const std::string& args) {
  const std::string err_file = dir.File("stderr.txt");
  // args goes to the shell as it stands, so a test can add its own redirections or further
  // commands to it.
  const std::string command = std::string(SONIGRAF_RENDER) + " " + args + " 2>" + err_file;
  const int raw = std::system(command.c_str());
  const std::vector<uint8_t> err = ReadFileBytes(err_file);
  // std::system returns a raw wait status, not an exit code: on Linux an exit with 2 arrives as
  // 512. A tool that dies by a signal gives -1 or, reported by the shell, 128 plus the signal
  // number, so neither passes for 0, 1 or 2.
  return RunResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

// Reads four bytes, lowest first, as WAV stores its numbers: 44 AC 00 00 in hex gives 0xAC44,
// which is 44100. The caller must know that at + 3 lies inside b.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// The WAV the tool must write for `block` at `rate`.
void ExpectWav(const std::vector<uint8_t>& wav, const SampleBlock& block, uint32_t rate) {
  // This has to come first and be an ASSERT: it returns before the fixed offsets below could read
  // past a short file. It leaves just this helper, so a calling test goes on to its next step.
  ASSERT_EQ(wav.size(), 44 + 2 * block.count);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF length leaves out its own eight bytes of tag and length: 44 - 8 = 36, plus two bytes
  // a sample.
  EXPECT_EQ(U32(wav, 4), 36 + 2 * block.count);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32(wav, 16), 16u);
  // Two neighbouring 16-bit fields are checked in one read: the first is the low half of the word,
  // the second the high half. Offset 32 is read the same way.
  EXPECT_EQ(U32(wav, 20), 1u | 1u << 16);  // PCM, one channel
  EXPECT_EQ(U32(wav, 24), rate);
  // Bytes a second, at two bytes a sample: 88200 for a rate of 44100.
  EXPECT_EQ(U32(wav, 28), rate * 2);
  EXPECT_EQ(U32(wav, 32), 2u | 16u << 16);  // 2 bytes a frame, 16 bits a sample
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(U32(wav, 40), 2 * block.count);
  for (size_t k = 0; k < block.count; ++k) {
    // The two bytes are joined as an unsigned value and then taken as signed: 00 80 in hex becomes
    // 0x8000, which is -32768.
    const int16_t got = int16_t(uint16_t(wav[44 + 2 * k] | wav[45 + 2 * k] << 8));
    // The block's samples are centred on 32768, while 16-bit WAV is centred on 0: 0 becomes
    // -32768, 32768 becomes 0 and 65535 becomes 32767. The ASSERT stops at the first difference
    // instead of listing thousands.
    ASSERT_EQ(got, int(block.samples[k]) - 32768) << "sample " << k;
  }
}

// Each test gets a fresh folder holding pic.tga, and picture_ keeps the pixels that went into it.
// Expected sounds can so be worked out from picture_ without trusting the tool's loader.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = NoiseImage(23, 9, 42);
    // A fatal failure here keeps the test body from running, so no test starts without its
    // picture.
    ASSERT_TRUE(WriteFileBytes(dir_.File("pic.tga"), EncodeTarga(*picture_)));
  }
  TempDir dir_;
  ImagePtr picture_;
};

}  // namespace

// With no options the sound must be luminance, alternating direction, at 44100. Other tests rely
// on these defaults wherever they leave an option out.
TEST_F(RenderTool, DefaultsAreTheViewersDefaults) {
  const RunResult run = Render(dir_, dir_.File("pic.tga") + " " + dir_.File("out.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectWav(ReadFileBytes(dir_.File("out.wav")), BuildWaveform(*picture_, kLuminance, kAlternate),
            44100);
}

// The options come in varying order. The second case leaves out the direction and the third the
// rate, which must then keep their defaults.
TEST_F(RenderTool, OptionsChooseRateChannelAndDirection) {
  struct Case {
    const char* args;
    uint32_t rate;
    int32_t channel, direction;
  } cases[] = {
      {"--rate 11025 --channel red --direction normal", 11025, kRed, kNormal},
      {"--channel green --rate 22050", 22050, kGreen, kAlternate},
      {"--direction normal --channel blue", 44100, kBlue, kNormal},
      {"--channel luminance --direction alternate --rate 44100", 44100, kLuminance, kAlternate},
  };
  for (const Case& c : cases) {
    const RunResult run =
        Render(dir_, std::string(c.args) + " " + dir_.File("pic.tga") + " " + dir_.File("o.wav"));
    ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
    ExpectWav(ReadFileBytes(dir_.File("o.wav")), BuildWaveform(*picture_, c.channel, c.direction),
              c.rate);
  }
}

TEST_F(RenderTool, SizeScalesALargerPictureDownBeforeItBecomesSound) {
  const ImagePtr photo = NoiseImage(700, 500, 7);
  ASSERT_TRUE(WriteFileBytes(dir_.File("photo.tga"), EncodeTarga(*photo)));
  struct Case {
    const char* args;
    // The size the sound must be made from. Medium is bound by its width: 500 * 640 / 700 = 457.1,
    // so 457 rows. Large leaves the photo alone, because a picture that already fits is not
    // enlarged.
    PictureSize heard;  // worked out by hand
    int32_t channel;
  } cases[] = {
      {"", {700, 500}, kLuminance},
      {"--size original", {700, 500}, kLuminance},
      {"--size small", {320, 229}, kLuminance},  // 500 * 320 / 700 = 228.6
      {"--channel blue --size medium", {640, 457}, kBlue},
      {"--size large", {700, 500}, kLuminance},  // fits 1280 x 960
  };
  for (const Case& c : cases) {
    const RunResult run =
        Render(dir_, std::string(c.args) + " " + dir_.File("photo.tga") + " " + dir_.File("o.wav"));
    ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
    // Null stands for "not scaled", and the photo itself is used below. The tool must then match
    // the untouched pixels, not a copy passed through the scaler at the same size.
    const ImagePtr scaled =
        c.heard == PictureSize{700, 500} ? nullptr : ScaleImage(*photo, c.heard);
    ExpectWav(ReadFileBytes(dir_.File("o.wav")),
              BuildWaveform(scaled ? *scaled : *photo, c.channel, kAlternate), 44100);
  }
}

TEST_F(RenderTool, StyleScanWritesTheScan) {
  const ImagePtr photo = NoiseImage(700, 500, 8);
  ASSERT_TRUE(WriteFileBytes(dir_.File("photo.tga"), EncodeTarga(*photo)));
  struct Case {
    const char* args;
    int32_t rate, channel, emphasis;
  } cases[] = {
      {"--style scan", 44100, kLuminance, kEmphasisLight},
      // Direction and size belong to the samples style: they change nothing here.
      {"--style scan --rate 11025 --channel red --direction normal --size small", 11025, kRed,
       kEmphasisLight},
      {"--style scan --emphasis light", 44100, kLuminance, kEmphasisLight},
      {"--style scan --emphasis dark --channel blue", 44100, kBlue, kEmphasisDark},
      {"--emphasis outlines --rate 22050 --style scan", 22050, kLuminance, kEmphasisOutlines},
  };
  for (const Case& c : cases) {
    const RunResult run =
        Render(dir_, std::string(c.args) + " " + dir_.File("photo.tga") + " " + dir_.File("o.wav"));
    ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
    ImageRows rows(*photo);
    ScanShape shape;
    SampleBlock block;
    // BuildScan is handed the samples but not the count, so the count has to be set from the shape
    // before ExpectWav can use the block.
    ASSERT_TRUE(BuildScan(rows, c.channel, c.emphasis, c.rate, &shape, &block.samples));
    block.count = shape.length();
    // A check by hand, so that the tool and BuildScan cannot merely agree on a wrong length. 64 *
    // 700 / 500 = 89.6 gives 90 columns, and the division drops its remainder: 44100 / 64 = 689,
    // so 62010 samples; at 11025 it is 172, so 15480.
    EXPECT_EQ(block.count, 90u * size_t(c.rate / 64));  // 700 x 500 scans as 90 x 64
    ExpectWav(ReadFileBytes(dir_.File("o.wav")), block, uint32_t(c.rate));
  }
  // The default style is the samples, which the emphasis does not change.
  for (const char* args : {"--style samples", "--emphasis outlines"}) {
    // An emphasis without the scan style is accepted, not refused as bad usage, and the sound
    // stays that of a run without options.
    ASSERT_EQ(
        Render(dir_, std::string(args) + " " + dir_.File("pic.tga") + " " + dir_.File("o.wav"))
            .status,
        0);
    ExpectWav(ReadFileBytes(dir_.File("o.wav")), BuildWaveform(*picture_, kLuminance, kAlternate),
              44100);
  }
}

TEST_F(RenderTool, DashWritesToStandardOutput) {
  // The WAV must be the sole thing on standard output: a single extra byte there would fail the
  // size check in ExpectWav.
  const RunResult run = Render(dir_, dir_.File("pic.tga") + " - > " + dir_.File("piped.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectWav(ReadFileBytes(dir_.File("piped.wav")), BuildWaveform(*picture_, kLuminance, kAlternate),
            44100);
}

// An output that is not a file is written into, not replaced: /dev/null must stay a device.
TEST_F(RenderTool, WritesIntoAPipeOrDeviceInPlace) {
  const std::string fifo = dir_.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for writing blocks until someone reads it, so the tool runs in the background
  // while cat reads. The timeout ends cat if the tool never opens the pipe. The closing wait makes
  // the shell's status the tool's own instead of cat's.
  const RunResult run = Render(dir_, dir_.File("pic.tga") + " " + fifo + " & timeout 10 cat " +
                                         fifo + " > " + dir_.File("got.wav") + "; wait $!");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectWav(ReadFileBytes(dir_.File("got.wav")), BuildWaveform(*picture_, kLuminance, kAlternate),
            44100);
  // A finished file renamed over the pipe would leave a regular file under this name, so the type
  // is looked at again after the run.
  struct stat info;
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(RenderTool, EmptyPictureGivesAnEmptyWav) {
  // No columns and seven rows make no pixels. That is a success, not a load error: the WAV is its
  // 44-byte header alone, with a data length of 0.
  ASSERT_TRUE(WriteFileBytes(dir_.File("empty.tga"), EncodeTarga(*image_create(0, 7))));
  const RunResult run = Render(dir_, dir_.File("empty.tga") + " " + dir_.File("e.wav"));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectWav(ReadFileBytes(dir_.File("e.wav")), SampleBlock{}, 44100);
}

TEST_F(RenderTool, UnloadablePictureFailsAndLeavesNoOutput) {
  ASSERT_TRUE(WriteFileBytes(dir_.File("bad.tga"), {1, 2, 3}));
  // The bytes are those of the good pic.tga, so the name alone causes this refusal.
  ASSERT_TRUE(WriteFileBytes(dir_.File("pic.png"), ReadFileBytes(dir_.File("pic.tga"))));
  const std::pair<std::string, std::string> cases[] = {
      {"bad.tga", ""},
      {"missing.tga", ""},
      // A Targa is only known as one by its name.
      {"pic.png",
       "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, or Targa "
       "named .tga)\n"},
  };
  for (const auto& [name, message] : cases) {
    const RunResult run = Render(dir_, dir_.File(name) + " " + dir_.File("out.wav"));
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, message + "Error loading " + dir_.File(name) + "\n");
    EXPECT_FALSE(FileExists(dir_.File("out.wav"))) << name;
  }
  // No temporary file is left behind either.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    // rfind with position 0 matches only at the start, so this is a prefix test: it catches
    // out.wav itself and names made by adding to it.
    EXPECT_EQ(entry.path().filename().string().rfind("out.wav", 0), std::string::npos)
        << entry.path();
  }
}

TEST_F(RenderTool, RendersJpegPictures) {
  const std::vector<uint8_t> whole = EncodeJpeg(*picture_);
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 40);  // into the scan
  ASSERT_TRUE(WriteFileBytes(dir_.File("pic.JPG"), whole));
  ASSERT_TRUE(WriteFileBytes(dir_.File("cut.jpg"), cut));
  struct Case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    const char* message;  // a file cut short loads with the library's warning
  } cases[] = {{"pic.JPG", whole, ""}, {"cut.jpg", cut, "Premature end of JPEG file\n"}};
  for (const Case& c : cases) {
    const RunResult run = Render(dir_, dir_.File(c.name) + " " + dir_.File("out.wav"));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, c.message) << c.name;
    // JPEG is lossy, so picture_ would not match. The expected pixels come from the same loader,
    // which also settles what stands in for the missing end of the cut file.
    ImagePtr image = DecodePicture(c.bytes.data(), c.bytes.size(), OpenJpegRows);
    ExpectWav(ReadFileBytes(dir_.File("out.wav")), BuildWaveform(*image, kLuminance, kAlternate),
              44100);
  }
}

// Each kind of picture, recognised by its content under a name that says otherwise, renders
// to the sound of the pixels the test encoded (for the lossy AVIF and the turned JPEG, those
// their loaders give).
TEST_F(RenderTool, RendersEveryKindByWhatItHolds) {
  GifPicture gif;
  gif.width = picture_->width, gif.height = picture_->height;
  // The first 16 pixels of the noise serve as the palette, which keeps the GIF lossless for the
  // comparison.
  for (uint32_t i = 0; i < 16; ++i) gif.colours.push_back(picture_->pixels[i]);
  GifFrame frame;
  frame.width = gif.width, frame.height = gif.height;
  // 7 and 16 share no factor, so the indices 0, 7, 14, 5 and so on go through all 16 colours
  // before they repeat.
  for (size_t i = 0; i < picture_->pixel_count(); ++i) frame.indices.push_back(uint8_t(i * 7 % 16));
  gif.frames.push_back(frame);
  ImagePtr gif_picture = MakeImage(gif.width, gif.height, [&](int x, int y) {
    return gif.colours[frame.indices[size_t(y) * size_t(gif.width) + size_t(x)]];
  });
  const std::vector<uint8_t> avif = EncodeHeif(*picture_, {HeifLayout::Codec::kAv1});
  const ImagePtr avif_picture = DecodePicture(avif.data(), avif.size(), OpenHeifRows);
  JpegLayout turned_layout;
  turned_layout.app1 = {ExifBlock(8)};
  const std::vector<uint8_t> turned = EncodeJpeg(*picture_, turned_layout);
  const ImagePtr turned_picture = DecodePicture(turned.data(), turned.size(), OpenJpegRows);
  // Makes sure the loader really turned the picture: 23 x 9 must come out 9 wide. Otherwise the
  // comparison below could pass with both sides unturned.
  ASSERT_EQ(turned_picture->width, picture_->height);
  // Most names here mislead: a PNG called .jpg, a GIF called .png, a WebP with no extension at
  // all. The pictures are held by reference, so the ones made above must outlive this table.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const Image& picture;
  } cases[] = {
      {"shot.jpg", EncodePng(*picture_), *picture_},
      {"anim.png", EncodeGif(gif), *gif_picture},
      {"photo", EncodeWebp(*picture_, {true, 0, false}), *picture_},
      {"photo.heic", avif, *avif_picture},
      {"scan.png", EncodeTiff(*picture_, 5), *picture_},
      {"drawing.jpg", EncodeBmp(*picture_), *picture_},
      {"portrait.jpg", turned, *turned_picture},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir_.File(c.name), c.bytes));
    const RunResult run = Render(dir_, dir_.File(c.name) + " " + dir_.File("out.wav"));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    ExpectWav(ReadFileBytes(dir_.File("out.wav")), BuildWaveform(c.picture, kLuminance, kAlternate),
              44100);
  }
}

// A failed load says why before "Error loading": the decoding library's own message, the
// tool's line for a file that is no picture it reads, or nothing for a file it cannot read.
// A decoding error never ends the tool before it can say which picture failed.
TEST_F(RenderTool, AFailedLoadSaysWhyFirst) {
  // The first two are not recognised as pictures. The others begin well enough to be handed to a
  // decoder and then break off: the WebP's length of 4, for one, covers just the word WEBP and
  // leaves no room for image data.
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {"empty.jpg", {}},
      {"targa.jpg", ReadFileBytes(dir_.File("pic.tga"))},
      {"soi.jpg", {0xFF, 0xD8, 0xFF}},
      {"signature.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
      {"header.gif", {'G', 'I', 'F', '8', '9', 'a', 8, 0}},
      {"header.webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}},
  };
  for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileBytes(dir_.File(name), bytes));
  const std::string not_a_picture =
      "Not a picture Sonigraf reads (JPEG, PNG, GIF, WebP, HEIC, AVIF, TIFF, BMP, PDF, or Targa "
      "named .tga)\n";
  // missing.jpg is deliberately not among the files written above: a file that cannot be read gets
  // no reason, while an empty one is read and found to be no picture.
  const std::pair<std::string, std::string> cases[] = {
      {"empty.jpg", not_a_picture},
      {"targa.jpg", not_a_picture},
      {"soi.jpg", "Premature end of JPEG file\nJPEG datastream contains no image\n"},
      {"signature.jpg", "libpng error: Read Error\n"},
      {"header.gif", "giflib error: No screen descriptor detected\n"},
      {"header.webp", "libwebp error: the file's chunks are damaged or cut short\n"},
      {"missing.jpg", ""},
  };
  for (const auto& [name, message] : cases) {
    const RunResult run = Render(dir_, dir_.File(name) + " " + dir_.File("out.wav"));
    EXPECT_EQ(run.status, 1) << name;
    // The status alone would not prove that the tool kept control, since libjpeg's standard error
    // handler also exits with 1. The closing "Error loading" line does.
    EXPECT_EQ(run.err, message + "Error loading " + dir_.File(name) + "\n");
    EXPECT_FALSE(FileExists(dir_.File("out.wav"))) << name;
  }
}

TEST_F(RenderTool, UnwritableOutputFailsWithoutClobbering) {
  const RunResult run =
      Render(dir_, dir_.File("pic.tga") + " " + dir_.File("no-such-folder/out.wav"));
  // A failed write counts as a failed run, 1, and not as bad usage, 2. The message has to name the
  // path, but its wording is left open.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no-such-folder/out.wav"), std::string::npos) << run.err;
}

TEST_F(RenderTool, BadUsageExitsWithTwo) {
  const std::string pic = dir_.File("pic.tga");
  // Where an option's value is left out, the picture's name is taken as the value and refused, as
  // in "--size pic.tga o.wav". Values are matched by case too, so "Dark" is no emphasis.
  const std::vector<std::string> bad = {
      "",
      pic,
      "--rate 8000 " + pic + " o.wav",
      "--channel alpha " + pic + " o.wav",
      "--direction",
      "--size tiny " + pic + " o.wav",
      "--size " + pic + " o.wav",
      "--style sweep " + pic + " o.wav",
      "--style " + pic + " o.wav",
      "--style scan --emphasis edges " + pic + " o.wav",
      "--style scan --emphasis " + pic + " o.wav",
      "--emphasis Dark " + pic + " o.wav",
      "--loud " + pic + " o.wav",
      "-x " + pic + " o.wav",
      pic + " a.wav b.wav",
  };
  for (const std::string& args : bad) {
    const RunResult run = Render(dir_, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("Usage: sonigraf-render"), std::string::npos) << args;
  }
  // Asking for help is not an error, so it exits with 0, unlike the mistakes above.
  EXPECT_EQ(Render(dir_, "--help > /dev/null").status, 0);
}

TEST_F(RenderTool, VersionAndNamesBeginningWithADash) {
  const RunResult run = Render(dir_, "--version > " + dir_.File("version.txt"));
  EXPECT_EQ(run.status, 0);
  const std::vector<uint8_t> version = ReadFileBytes(dir_.File("version.txt"));
  EXPECT_EQ(std::string(version.begin(), version.end()),
            "sonigraf-render (Sonigraf) " SONIGRAF_PROJECT_VERSION "\n");

  // After --, names that begin with a dash are names; "-" alone is standard output anyway.
  ASSERT_TRUE(WriteFileBytes(dir_.File("-pic.tga"), EncodeTarga(*picture_)));
  const auto saved_folder = std::filesystem::current_path();
  // A full path begins with a slash, never a dash, so the names must be relative, and the tool
  // inherits this folder from the test.
  std::filesystem::current_path(dir_.path());
  // Without the -- the first name would be read as an unknown option, as -x is in the usage test.
  const RunResult named = Render(dir_, "-- -pic.tga -out.wav");
  // The folder is restored before the ASSERT, which may return early and would leave later tests
  // running in a temporary folder.
  std::filesystem::current_path(saved_folder);
  ASSERT_EQ(named.status, 0) << named.err;
  ExpectWav(ReadFileBytes(dir_.File("-out.wav")), BuildWaveform(*picture_, kLuminance, kAlternate),
            44100);
}
