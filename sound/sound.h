// The program's sound: one sample made from the current picture, and the voice it last
// played on. Everything here runs on the window's thread and never waits for a sound to end;
// the mixing happens on the sound device's own thread (see sound/mixer.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image.h"
#include "sound/mixer.h"
#include "sound/picture_sound.h"

// The sample built from the current picture, or null while there is none.
extern Sample* current_sample;
// The voice the sample last started on; 0 before anything has played.
extern VoiceHandle current_voice;

// Opens the sound device: 44100 Hz, 32 voices. False (with the reason on standard error)
// when no device can be had.
bool SoundOpen();
// Closes the device and frees the current sample and the tone.
void SoundClose();
// Rebuilds current_sample from `image` with the current preferences (MakePictureSound: the
// style, and the picture at the listening size, its channel and direction, or its scan),
// played at the sample rate in the loop mode. Starts nothing; freeing the old sample silences its
// voice. A null image, a picture of no pixels or a lack of memory leaves current_sample null.
void SoundUpdate(const Image* image);
// Makes `sound` the current sample, as SoundUpdate makes the one it builds, played at the
// sample rate in the loop mode: for a sound made with the current preferences away from the
// window's thread (MakePictureSound).
void SoundAdopt(PictureSound sound);
// Stops the current voice, then starts the current sample from its beginning, if there is one,
// and keeps its voice in current_voice. With no sample it only stops.
void SoundPlay();
// The same, from sample `position` of the current sample (its last one when past it).
void SoundPlayFrom(size_t position);
// Stops the current voice.
void SoundStop();

// Plays the explore tone of `frequency` (sound/tone.h) on a voice of its own, over whatever
// sound is playing, which it neither stops nor moves. A tone still sounding is cut first.
void SoundTone(double frequency);

// Listening: where the listener is in the current sound. The window, the render tool and the
// tests read it from here; the window only shows it.
enum class SoundState {
  kNoSound,  // no sample: no picture yet, or one of no pixels
  kStopped,  // a sample, not playing (never started, stopped, or played to its end)
  kPlaying,
  kPaused,
};

struct SoundPlace {
  SoundState state = SoundState::kNoSound;
  size_t position = 0;  // the sample sounding now, while playing or paused
  size_t length = 0;    // samples in the sound
  int32_t rate = 0;     // samples per second
  // The picture the sound was made from, as heard (PictureSound). Samples style: a row lasts
  // `width` samples, and rows run from the top whatever the direction. Scan style: `width`
  // columns of `height` rows, from the left, each lasting `column_length` samples.
  int32_t style = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t column_length = 0;
};

SoundPlace SoundWhere();
// Holds the playing sound where it is. False when nothing is playing (or it is paused already).
bool SoundPause();
// Goes on from where the sound was paused. False when nothing is paused.
bool SoundResume();
// Moves the playing or paused sound by `tenths` tenths of its length, never before its first
// sample nor past its last. False when nothing is playing or paused.
bool SoundMove(int tenths);
