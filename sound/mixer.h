// A small software voice mixer on SDL2's audio device.
//
// The model. The mixer owns kVoiceCount voices and produces one stream of frames at kMixRate
// frames per second. A frame is one signed 16-bit mono sample in the machine's byte order
// (SDL's AUDIO_S16SYS); 0 is silence. Every frame is the sum of what the playing voices give at
// that moment, clamped to -32768 ... 32767.
//
// Samples are the sounds the voices play: raw 16-bit unsigned (offset binary, 32768 is the zero
// line) mono data, each with a default playback frequency (kMixRate unless set) and a loop mode
// (1 once, 2 loop forward, 4 ping-pong; once unless set). A voice contributes its sample's value
// minus 32768. A sample is made from a copy of the caller's data, or takes over a buffer the
// caller hands it, along with an offset that centres its values (a picture's sound is built
// uncentred and its mean known only at the end; taking it over saves a copy and a pass). It steps
// through the sample by frequency / kMixRate sample positions a frame, on a fixed-point position
// with 32 fractional bits, and interpolates linearly between neighbouring samples; at kMixRate the
// frames are the sample's values, bit for bit. Once plays 0 ... n-1 and frees its voice (between
// the last sample and the end there is nothing to blend with, so the last value is held); loop
// forward plays 0 ... n-1, 0 ... n-1, ...; ping-pong plays 0 ... n-1, n-2 ... 1, 0, 1 ... without
// repeating the end samples.
//
// Who calls whom. The program's window thread calls everything declared here. While the
// device is open, SDL's audio thread asks for a buffer of at most 1024 frames (about 23 ms)
// at a time and the mixer fills it, so a voice that starts is heard at once. The two threads
// meet only on the voice table, and only under the device lock (SDL_LockAudioDevice, which
// SDL also holds around each buffer); a call here holds it for a few table entries, never
// for a sound's length, and nothing here waits for a sound to end. A sample's data never
// changes after it is made, and sample_free unhooks its voices under the lock before the
// memory goes.
//
// Without a device the same mixing runs offline: mixer_render fills a buffer of frames
// from the voices, exactly as the device would have heard them. Tests and benchmarks use it.
//
// Listening. A voice can be held where it is (paused) and let go on from there, and moved to
// any sample of its sound. A paused voice stays live: it keeps its handle and its place and
// gives silence. Positions are sample indices; a ping-pong voice keeps the way it runs when it
// is moved.
//
// Handles. Playing a sample returns a VoiceHandle: the voice's slot and a count of how often
// that slot has been started, so a handle is not reused for a later playing (for 2^27 playings
// of one slot). 0 is never a live handle. Stale or unknown handles and null samples are
// ignored everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/buffer.h"

struct Sample;
using VoiceHandle = uint32_t;

constexpr int kMixRate = 44100;
constexpr int kVoiceCount = 32;
// The most frames the device is asked to take at a time.
constexpr int kMaxBufferFrames = 1024;
// Playback frequencies a sample may have, in sample positions a second.
constexpr int kMinFrequency = 1;
constexpr int kMaxFrequency = 16 * kMixRate;

// Opens the device at kMixRate, mono, signed 16 bits, with kVoiceCount voices (SDL converts
// if the hardware wants something else). False, with SDL's reason on standard error, when no
// audio device can be had. Opening an open mixer does nothing and succeeds.
bool mixer_open();
// Stops every voice and closes the device. Samples stay valid; their owners free them.
void mixer_close();
// Frames per device buffer as the device gave them; 0 while the device is closed.
int mixer_buffer_frames();
// Mixes the next `frames` frames of the playing voices into `out` and advances them. With
// the device open its own thread does this; call it yourself while the device is closed.
void mixer_render(int16_t* out, size_t frames);

// A new sample holding a copy of `length_bytes` bytes of `data` (16-bit unsigned mono samples,
// machine byte order; an odd last byte is dropped). Null when that is no whole sample, more
// than 2^31 samples, or when the memory cannot be had.
Sample* sample_create(const void* data, size_t length_bytes);
// A new sample that takes over `length` values in `data`, each heard as value + offset, which
// must lie in 0 ... 65535: the same as a copy of the values with the offset added. Null, with
// `data` freed, when that is no sample (see sample_create) or the memory for the record cannot
// be had.
Sample* sample_adopt(Buffer<uint16_t> data, size_t length, int32_t offset);
// Stops the sample's voices and releases it.
void sample_free(Sample* sample);
// The same, handing back the sample's values for reuse: `*length` of them, their order and
// content unspecified. Null (and *length 0) for a null sample.
Buffer<uint16_t> sample_release(Sample* sample, size_t* length);
// The frequency new playings of the sample start with. Values outside kMinFrequency ...
// kMaxFrequency are ignored.
void sample_set_defaults(Sample* sample, int frequency);
// The loop mode new playings of the sample use: 1 once, 2 loop forward, 4 ping-pong. Other
// values are ignored.
void sample_set_loop_mode(Sample* sample, int loop_mode);
int sample_frequency(const Sample* sample);  // 0 for null
int sample_loop_mode(const Sample* sample);  // 0 for null
size_t sample_length(const Sample* sample);  // in samples; 0 for null

// Starts the sample from its beginning on a free voice, at its default frequency and loop
// mode. 0 when the sample is null or all voices are busy; a playing voice is never cut.
VoiceHandle voice_play(Sample* sample);
// The same, starting from sample `index` (the sample's last one when `index` is past it).
VoiceHandle voice_play_from(Sample* sample, size_t index);
// Silences the voice at once.
void voice_stop(VoiceHandle voice);
// False once the voice was stopped, its sample freed, or its once-only playing ended. A paused
// voice is still playing in this sense.
bool voice_is_playing(VoiceHandle voice);
// Holds the voice where it is (true), or lets it go on from exactly there (false).
void voice_set_paused(VoiceHandle voice, bool paused);
bool voice_is_paused(VoiceHandle voice);  // false for a voice that is not playing
// The index of the sample the voice gives next (between two samples: the earlier one in the
// order it runs). False, leaving *index alone, when the voice is not playing.
bool voice_get_position(VoiceHandle voice, size_t* index);
// Moves the voice to sample `index` (the sample's last one when `index` is past it). A
// ping-pong voice running back goes on running back from there.
void voice_set_position(VoiceHandle voice, size_t index);
