// The viewer's window under strain: every bad file while a picture plays, then a long soak of
// openings, preferences and Play/Stop presses that must end holding one picture, one sound
// and no more memory than after its first round.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "image/jpeg.h"
#include "image/writers/gif_write.h"
#include "image/writers/jpeg_write.h"
#include "image/writers/png_write.h"
#include "image/writers/targa_write.h"
#include "image/writers/webp_write.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_support.h"
#include "tests/support/viewer_harness.h"
#include "viewer/preference_table.h"
#include "viewer/sonigraf.h"

// The soak reads the allocator's own count of the bytes held: AddressSanitizer's when it
// owns the heap, glibc's otherwise.
#if defined(__SANITIZE_ADDRESS__)
#define SONIGRAF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONIGRAF_ASAN 1
#endif
#endif
#if SONIGRAF_ASAN
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#else
#include <malloc.h>
#endif

namespace {

std::vector<int16_t> Frames(const std::vector<int16_t>& sound, size_t from, size_t count) {
  return std::vector<int16_t>(sound.begin() + long(from), sound.begin() + long(from + count));
}

}  // namespace

// Every bad file, chosen in the Open dialog and dropped, while a good picture plays: one
// error box each, and the picture, its title and its sound carry on as they were.
TEST_F(Viewer, EveryBadFileIsReportedAndKeepsThePictureTitleAndSound) {
  const ImagePtr picture = Picture("good.tga", 40, 30);
  ASSERT_TRUE(Open("good.tga").empty());
  const Image* held = current_image.get();
  const Sample* sample = current_sample;
  const std::vector<int16_t> sound = SoundOf(*picture, kLuminance, kAlternate);
  window_->PlayButton()->click();
  const size_t step = 10;
  size_t heard = 0;
  EXPECT_EQ(Heard(step), Frames(sound, heard, step));
  heard += step;

  for (const BadFile& file : BadFiles()) {
    const std::string path = CreateBadFile(dir_, file);
    for (const bool dropped : {false, true}) {
      const std::string how = file.what + (dropped ? ", dropped" : ", opened");
      const std::vector<Message> messages = dropped ? Drop({Url(file.name)}) : Open(path);
      ASSERT_EQ(messages.size(), 1u) << how;
      EXPECT_EQ(messages[0].caption, "Error") << how;
      EXPECT_EQ(messages[0].text, ErrorLoading(path)) << how;
      EXPECT_EQ(messages[0].icon, QMessageBox::Critical) << how;
      EXPECT_EQ(messages[0].owner, window_.get()) << how;
      EXPECT_EQ(QApplication::overrideCursor(), nullptr) << how;
      EXPECT_EQ(Title(), "Sonigraf - [good.tga]") << how;
      ASSERT_EQ(current_image.get(), held) << how;
      ASSERT_EQ(current_image->width, 40);
      ASSERT_EQ(current_image->height, 30);
      for (size_t i = 0; i < held->pixel_count(); ++i)
        ASSERT_EQ(held->pixels[i], picture->pixels[i]) << how << ", pixel " << i;
      EXPECT_EQ(current_sample, sample) << how;
      // The sound goes on from where it was.
      ASSERT_TRUE(voice_is_playing(current_voice)) << how;
      EXPECT_EQ(Heard(step), Frames(sound, heard, step)) << how;
      heard += step;
    }
  }
  ASSERT_LE(heard, sound.size());
  window_->PlayButton()->click();
  EXPECT_EQ(Heard(sound.size()), sound);
}

namespace {

// The process's resident size, in KiB. AddressSanitizer keeps freed memory in quarantine, to
// catch uses after free; that memory is let go first, so that what is left is what the
// program holds.
long ResidentKiB() {
#if SONIGRAF_ASAN
  __sanitizer_purge_allocator();
#endif
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const int got = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return got == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Bytes the program holds on the heap right now, as its allocator counts them.
size_t LiveHeapBytes() {
#if SONIGRAF_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

class ViewerSoak : public Viewer {
 protected:
  struct GoodPicture {
    std::string name;
    ImagePtr image;  // as the loader must give it
  };

  void AddTarga(const std::string& name, int width, int height, uint32_t seed,
                const TargaLayout& layout) {
    ImagePtr image = NoiseImage(width, height, seed);
    ASSERT_TRUE(WriteFileBytes(name, EncodeTarga(*image, layout)));
    goods_.push_back({name, std::move(image)});
  }

  // A JPEG's pixels are what the decoder makes of them; the loader's own tests check those.
  void AddJpeg(const std::string& name, int width, int height, uint32_t seed,
               const JpegLayout& layout) {
    const std::vector<uint8_t> bytes = EncodeJpeg(*NoiseImage(width, height, seed), layout);
    ASSERT_TRUE(WriteFileBytes(name, bytes));
    goods_.push_back({name, DecodePicture(bytes.data(), bytes.size(), OpenJpegRows)});
    ASSERT_NE(goods_.back().image, nullptr);
  }

  // A picture of another kind, with the pixels it must load as.
  void AddEncoded(const std::string& name, const std::vector<uint8_t>& bytes, ImagePtr image) {
    ASSERT_TRUE(WriteFileBytes(name, bytes));
    goods_.push_back({name, std::move(image)});
  }

  // The sound of `good` as the current preferences make it, as the mixer gives it out at its
  // own rate.
  const std::vector<int16_t>& SoundOfGood(const GoodPicture& good) {
    const Preferences& p = current_preferences;
    std::vector<int32_t> values;
    for (const PreferenceGroup& group : kPreferenceGroups) values.push_back(p.*group.field);
    const auto key = std::make_pair(good.name, values);
    auto found = sounds_.find(key);
    if (found == sounds_.end()) {
      const PictureSound sound = MakePictureSound(*good.image, p);
      std::vector<int16_t> frames(sound.count);
      for (size_t i = 0; i < sound.count; ++i)
        frames[i] = int16_t(int(uint16_t(sound.samples[i] + sound.offset)) - 32768);
      found = sounds_.emplace(key, std::move(frames)).first;
    }
    return found->second;
  }

  // The picture on show is `good`, whole, with its title and a sound of its length.
  void ExpectShowing(const GoodPicture& good, const std::string& how) {
    ASSERT_NE(current_image, nullptr) << how;
    ASSERT_EQ(current_image->width, good.image->width) << how;
    ASSERT_EQ(current_image->height, good.image->height) << how;
    ASSERT_EQ(std::memcmp(current_image->pixels.get(), good.image->pixels.get(),
                          good.image->pixel_count() * sizeof(uint32_t)),
              0)
        << how;
    EXPECT_EQ(Title(), QString::fromStdString("Sonigraf - [" + good.name + "]")) << how;
    EXPECT_EQ(sample_length(current_sample), SoundOfGood(good).size()) << how;
  }

  // Opens or drops one file of the mix; `showing` is the good picture on show, before and after.
  void OpenOne(std::mt19937& random, const std::vector<BadFile>& bads,
               const GoodPicture*& showing) {
    const bool good = showing == nullptr || random() % 2 == 0;
    const bool dropped = random() % 2 == 0;
    const GoodPicture* next = good ? &goods_[random() % goods_.size()] : nullptr;
    const std::string name = good ? next->name : bads[random() % bads.size()].name;
    const std::string how = name + (dropped ? ", dropped" : ", opened");
    const Image* before = current_image.get();
    const Sample* sample_before = current_sample;
    const std::vector<Message> messages = dropped ? Drop({Url(name)}) : Open(name);
    if (good) {
      ASSERT_TRUE(messages.empty()) << how;
      showing = next;
      ExpectShowing(*next, how);
      // A drop sounds at once; the Open command only makes the sound ready.
      ASSERT_EQ(voice_is_playing(current_voice), dropped) << how;
      if (dropped && current_preferences.sample_rate == kMixRate) {
        EXPECT_EQ(Heard(64), Frames(SoundOfGood(*next), 0, 64)) << how;
      } else if (!dropped) {
        EXPECT_EQ(Heard(64), Silence(64)) << how;
      }
    } else {
      ASSERT_EQ(messages.size(), 1u) << how;
      EXPECT_EQ(messages[0].text, ErrorLoading(dropped ? dir_.File(name) : name)) << how;
      EXPECT_EQ(current_image.get(), before) << how;
      EXPECT_EQ(current_sample, sample_before) << how;
      ExpectShowing(*showing, how);
    }
  }

  // Every preference command, each while the sound plays: the sound is rebuilt with the new
  // choice and silenced, and the next Play sounds it.
  void ChangeEveryPreference(const GoodPicture& showing) {
    for (const PreferenceItem& item : kPreferenceItems) {
      const std::string how = std::string("preference ") + item.text;
      window_->PlayButton()->click();
      Heard(16);
      const VoiceHandle playing = current_voice;
      ASSERT_TRUE(voice_is_playing(playing)) << how;
      window_->Action(item.id)->trigger();
      EXPECT_TRUE(window_->Action(item.id)->isChecked()) << how;
      EXPECT_FALSE(voice_is_playing(playing)) << how;
      EXPECT_EQ(Heard(32), Silence(32)) << how;
      EXPECT_EQ(sample_frequency(current_sample), current_preferences.sample_rate) << how;
      EXPECT_EQ(sample_loop_mode(current_sample), current_preferences.loop_mode) << how;
      EXPECT_EQ(sample_length(current_sample), SoundOfGood(showing).size()) << how;
      window_->PlayButton()->click();
      ASSERT_TRUE(voice_is_playing(current_voice)) << how;
      if (current_preferences.sample_rate == kMixRate) {
        EXPECT_EQ(Heard(128), Frames(SoundOfGood(showing), 0, 128)) << how;
      }
    }
  }

  // Play, Stop, Pause and the moves pressed in a random order, with the mixer running between
  // the presses; what is heard follows a plain model of the listening place.
  void HammerTheListeningCommands(std::mt19937& random, const GoodPicture& showing, int presses) {
    window_->Action(40016)->trigger();  // loop Off: the sound plays once, then is silent
    ASSERT_EQ(current_preferences.sample_rate, kMixRate);
    const std::vector<int16_t>& sound = SoundOfGood(showing);
    const size_t tenth = sound.size() / 10;
    enum { kStopped, kPlaying, kPaused } state = kStopped;
    size_t at = 0;
    for (int i = 0; i < presses; ++i) {
      switch (random() % 5) {
        case 0:
          window_->PlayButton()->click();
          state = kPlaying;
          at = 0;
          break;
        case 1:
          window_->StopButton()->click();
          state = kStopped;
          break;
        case 2:
          window_->Action(40021)->trigger();  // Pause
          state = state == kPlaying ? kPaused : state == kPaused ? kPlaying : kStopped;
          break;
        case 3:
          window_->Action(40023)->trigger();  // Back
          at = at > tenth ? at - tenth : 0;
          break;
        default:
          window_->Action(40024)->trigger();  // Forward
          at = std::min(at + tenth, sound.size() - 1);
      }
      ASSERT_EQ(window_->Action(40021)->isChecked(), state == kPaused) << "press " << i;
      const size_t frames = 1 + random() % 300;
      if (state == kPlaying) {
        std::vector<int16_t> expected = Frames(sound, at, std::min(frames, sound.size() - at));
        expected.resize(frames, 0);  // played to its end: silence
        ASSERT_EQ(Heard(frames), expected) << "press " << i;
        at += frames;
        if (at >= sound.size()) state = kStopped;
      } else {
        ASSERT_EQ(Heard(frames), Silence(frames)) << "press " << i;
      }
    }
    window_->StopButton()->click();
  }

  std::vector<GoodPicture> goods_;
  // By the picture and every preference.
  std::map<std::pair<std::string, std::vector<int32_t>>, std::vector<int16_t>> sounds_;
};

}  // namespace

// Hundreds of openings of good and bad files, by the Open command and by drops, every
// preference changed while the sound plays (the scan style and its outlines last, so the rounds
// go on in them), Play, Stop, Pause and the moves pressed hundreds of times: nothing breaks,
// and in the end one picture and one sound are held, with memory where it was after the first
// round.
TEST_F(ViewerSoak, OpeningsPreferencesAndPlayingHoldOnePictureAndNoMoreMemory) {
  TargaLayout rle;
  rle.run_length = true;
  TargaLayout deep;
  deep.depth = 32;
  deep.top_first = true;
  AddTarga("anchor.tga", 320, 240, 1, TargaLayout{});
  AddTarga("rle.tga", 256, 192, 2, rle);
  AddTarga("deep.tga", 300, 200, 3, deep);
  AddJpeg("photo.jpg", 320, 240, 4, JpegLayout{});
  JpegLayout progressive;
  progressive.progressive = true;
  AddJpeg("progressive.JPG", 288, 216, 5, progressive);
  ImagePtr shot = NoiseImage(240, 180, 6);
  const std::vector<uint8_t> png = EncodePng(*shot);
  AddEncoded("shot.png", png, std::move(shot));
  ImagePtr web = NoiseImage(200, 150, 7);
  const std::vector<uint8_t> webp = EncodeWebp(*web, {true, 0, false});
  AddEncoded("web.webp", webp, std::move(web));
  GifPicture gif;
  gif.width = 160, gif.height = 120;
  for (uint32_t i = 0; i < 256; ++i) gif.colours.push_back(i * 0x010203u & 0xFFFFFF);
  GifFrame frame;
  frame.width = 160, frame.height = 120, frame.interlaced = true;
  for (uint32_t i = 0; i < 160 * 120; ++i) frame.indices.push_back(uint8_t(i * 13 + i / 160));
  gif.frames.push_back(frame);
  AddEncoded("anim.gif", EncodeGif(gif), MakeImage(160, 120, [&](int x, int y) {
               return gif.colours[frame.indices[size_t(y) * 160 + size_t(x)]];
             }));
  std::vector<BadFile> bads = BadFiles();
  for (const BadFile& file : bads) {
    CreateBadFile(dir_, file);
  }
  const GoodPicture& anchor = goods_[0];

  std::mt19937 random(20240611);
  const GoodPicture* showing = nullptr;
  constexpr int kRounds = 6, kOpeningsPerRound = 50, kPressesPerRound = 100;
  long resident_after_warm_up = 0;
  size_t heap_after_warm_up = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kOpeningsPerRound; ++i) {
      ASSERT_NO_FATAL_FAILURE(OpenOne(random, bads, showing)) << "round " << round;
    }
    ASSERT_NO_FATAL_FAILURE(ChangeEveryPreference(*showing));
    ASSERT_NO_FATAL_FAILURE(HammerTheListeningCommands(random, *showing, kPressesPerRound));
    // Each round ends on the same picture and preferences, so the rounds' ends compare.
    ASSERT_TRUE(Open(anchor.name).empty());
    showing = &anchor;
    ExpectShowing(anchor, "the round's end");
    if (round == 0) {
      sounds_.clear();
      offered_ = {};
      resident_after_warm_up = ResidentKiB();
      heap_after_warm_up = LiveHeapBytes();
    }
  }
  // The test's own records are no part of the program's memory.
  sounds_.clear();
  offered_ = {};
  const long resident_at_end = ResidentKiB();
  const size_t heap_at_end = LiveHeapBytes();
  std::printf(
      "Soak: resident %ld KiB after the warm-up round, %ld KiB at the end; heap %zu bytes "
      "after the warm-up round, %zu bytes at the end\n",
      resident_after_warm_up, resident_at_end, heap_after_warm_up, heap_at_end);
  RecordProperty("resident_kib_after_warm_up", std::to_string(resident_after_warm_up));
  RecordProperty("resident_kib_at_end", std::to_string(resident_at_end));

  ASSERT_GT(resident_after_warm_up, 0);
  EXPECT_LT(resident_at_end - resident_after_warm_up, 32 * 1024);
  // One picture left behind, or one sound, would show as at least its own size: the smallest
  // good picture takes 256 x 192 x 4 bytes, its sound half that (96 KiB). Qt itself keeps a
  // few bytes more for every message box it has shown.
  EXPECT_LT(heap_at_end, heap_after_warm_up + 64 * 1024);
  EXPECT_EQ(sample_length(current_sample), SoundOfGood(anchor).size());
}
