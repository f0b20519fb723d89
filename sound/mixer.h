// A small software voice mixer on SDL2's audio device.
//
// (Contract for the sound output; the implementation and the model comment come with it.)
//
// Samples are copies of raw 16-bit unsigned (offset binary) mono data, each with a default
// playback frequency and a loop mode (1 once, 2 loop forward, 4 ping-pong). Playing a sample
// starts it from the beginning on a free voice and returns a VoiceHandle; 0 is never a live
// handle, and a handle is never reused for a later playing. Stale or unknown handles and null
// samples are ignored everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sample;
using VoiceHandle = uint32_t;

constexpr int kMixRate = 44100;
constexpr int kVoiceCount = 32;

bool mixer_open();   // the device at kMixRate with kVoiceCount voices; false with SDL's reason
void mixer_close();

Sample* sample_create(const void* data, size_t length_bytes);  // null for length 0
void sample_free(Sample* sample);                                // stops its voices too
void sample_set_defaults(Sample* sample, int frequency);
void sample_set_loop_mode(Sample* sample, int loop_mode);
int sample_frequency(const Sample* sample);
int sample_loop_mode(const Sample* sample);
size_t sample_length(const Sample* sample);  // in samples

VoiceHandle voice_play(Sample* sample);  // 0 when all voices are busy or sample is null
void voice_stop(VoiceHandle voice);
bool voice_is_playing(VoiceHandle voice);
