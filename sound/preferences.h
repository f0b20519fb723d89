// The playback preferences. The viewer's Preferences menu and settings file change
// them; the sound output reads them whenever it rebuilds the sound.
#pragma once

#include <cstdint>

enum Channel : int32_t { kLuminance = 0, kRed = 1, kGreen = 2, kBlue = 3 };
enum Direction : int32_t { kNormal = 0, kAlternate = 1 };
// The loop codes the mixer understands.
enum LoopMode : int32_t { kLoopOff = 1, kLoopNormal = 2, kLoopPingPong = 4 };
// How large a picture is heard: as it is, or scaled down to fit 320 x 240, 640 x 480 or
// 1280 x 960 (sound/picture_sound.h).
enum ListeningSize : int32_t { kSizeOriginal = 0, kSizeSmall = 1, kSizeMedium = 2, kSizeLarge = 3 };
// How a picture sounds: one sample a pixel (sound/waveform.h), or a scan from left to right in
// which pitch tells height (sound/scan.h). Direction and listening size belong to the samples
// style; the scan has its own size.
enum SoundStyle : int32_t { kStyleSamples = 0, kStyleScan = 1 };
// What the scan makes loud (sound/scan.h): the light parts of the picture, as it always did; the
// dark parts, for lines and text on white; or the outlines, where the picture changes, for
// photos. The samples style hears every pixel whatever the emphasis.
enum Emphasis : int32_t { kEmphasisLight = 0, kEmphasisDark = 1, kEmphasisOutlines = 2 };

struct Preferences {
  int32_t sample_rate = 44100;  // 11025, 22050 or 44100 samples per second
  int32_t channel = kLuminance;
  int32_t direction = kAlternate;  // snaking rows
  int32_t loop_mode = kLoopOff;
  int32_t listening_size = kSizeOriginal;
  int32_t style = kStyleSamples;
  int32_t emphasis = kEmphasisLight;
};

// The program-wide preferences, at their defaults until the settings file is read.
extern Preferences current_preferences;
