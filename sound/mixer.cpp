#include "sound/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "image/buffer.h"

struct Sample {
  Buffer<uint16_t> data;  // never changes while the sample lives
  uint32_t length = 0;
  int32_t bias = -32768;  // added to a value, gives the voice's contribution
  int frequency = kMixRate;
  int loop_mode = 1;
};

namespace {

constexpr int kLoopOnce = 1, kLoopForward = 2, kLoopPingPong = 4;
constexpr int kSlotBits = 5;  // 2^5 = kVoiceCount slots
static_assert(1 << kSlotBits == kVoiceCount, "a handle's slot bits must cover the voices");
constexpr uint32_t kSlotMask = kVoiceCount - 1;
constexpr uint32_t kMaxGeneration = UINT32_MAX >> kSlotBits;
constexpr uint64_t kOne = uint64_t{1} << 32;  // one sample position in fixed point
constexpr size_t kMaxSampleLength = size_t{1} << 31;

// One voice. The position runs over the played sequence, not the sample: for ping-pong its
// period is 2n - 2 positions, position m past n - 1 reading sample 2n - 2 - m.
struct Voice {
  const Sample* sample = nullptr;  // null while the voice is free
  uint32_t generation = 0;         // how often the slot has been started
  int loop_mode = kLoopOnce;
  uint32_t period = 0;  // positions before the sequence repeats (or, once, ends)
  uint64_t position = 0;
  uint64_t step = 0;
  bool paused = false;  // held where it is, giving silence
};

// The voice table: written by the window thread and read and advanced by the audio thread,
// both only under the device lock while the device is open.
Voice voices[kVoiceCount];
SDL_AudioDeviceID device = 0;  // changed by the window thread only, with no audio thread
int buffer_frames = 0;

// Holds the device lock for a scope; nothing to hold while the mixer runs offline.
class DeviceLock {
 public:
  DeviceLock() : held_(device) {
    if (held_) SDL_LockAudioDevice(held_);
  }
  ~DeviceLock() {
    if (held_) SDL_UnlockAudioDevice(held_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID held_;
};

// The voice a handle names while that playing lasts, or null.
Voice* voice_find(VoiceHandle handle) {
  Voice& voice = voices[handle & kSlotMask];
  const bool live = voice.sample && voice.generation == handle >> kSlotBits;
  return live ? &voice : nullptr;
}

// The sample index at position `m` of the played sequence.
inline uint32_t voice_fold(const Voice& voice, uint32_t m) {
  return voice.loop_mode == kLoopPingPong && m >= voice.sample->length ? voice.period - m : m;
}

// Adds `frames` frames of the voice to `sum`; frees the voice when a once-only playing ends.
void voice_mix(Voice& voice, int32_t* sum, size_t frames) {
  const uint16_t* data = voice.sample->data.get();
  const int32_t bias = voice.sample->bias;
  const uint32_t period = voice.period;
  const bool once = voice.loop_mode == kLoopOnce;
  for (size_t f = 0; f < frames; ++f) {
    const uint32_t m = uint32_t(voice.position >> 32);
    const uint32_t fraction = uint32_t(voice.position);
    int32_t value = data[voice_fold(voice, m)];
    if (fraction != 0) {
      // Past the end a once-only playing has no neighbour: it blends with itself.
      const uint32_t next = m + 1 < period ? m + 1 : once ? m : 0;
      const int32_t neighbour = data[voice_fold(voice, next)];
      value += int32_t((int64_t(neighbour - value) * fraction) >> 32);
    }
    sum[f] += value + bias;
    voice.position += voice.step;
    if (voice.position >= uint64_t(period) << 32) {
      if (once) {
        voice.sample = nullptr;
        return;
      }
      voice.position %= uint64_t(period) << 32;
    }
  }
}

// The mixing itself; the caller holds the device lock or there is no device.
void mix(int16_t* out, size_t frames) {
  constexpr size_t kChunk = 256;
  int32_t sum[kChunk];
  while (frames > 0) {
    const size_t n = std::min(frames, kChunk);
    std::fill(sum, sum + n, 0);
    for (Voice& voice : voices) {
      if (voice.sample && !voice.paused) voice_mix(voice, sum, n);
    }
    for (size_t f = 0; f < n; ++f) out[f] = int16_t(std::clamp(sum[f], -32768, 32767));
    out += n;
    frames -= n;
  }
}

// SDL calls this on its audio thread, holding the device lock.
void device_fill(void*, Uint8* stream, int length) {
  mix(reinterpret_cast<int16_t*>(stream), size_t(length) / sizeof(int16_t));
}

void stop_all() {
  DeviceLock lock;
  for (Voice& voice : voices) voice.sample = nullptr;
}

}  // namespace

bool mixer_open() {
  if (device) return true;
  // SDL would otherwise take over SIGINT and SIGTERM, and the program would no longer end on
  // them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound device: %s\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kMaxBufferFrames;
  want.callback = device_fill;
  // No changes allowed: whatever the hardware takes, SDL converts our frames to it.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0 || have.freq != kMixRate || have.format != AUDIO_S16SYS || have.channels != 1) {
    std::fprintf(stderr, "sound device: %s\n",
                 device ? "the device did not take 44100 Hz mono 16-bit" : SDL_GetError());
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  buffer_frames = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void mixer_close() {
  stop_all();
  if (!device) return;
  SDL_CloseAudioDevice(device);  // returns once the audio thread has ended
  device = 0;
  buffer_frames = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int mixer_buffer_frames() {
  return buffer_frames;
}

void mixer_render(int16_t* out, size_t frames) {
  DeviceLock lock;
  mix(out, frames);
}

Sample* sample_create(const void* data, size_t length_bytes) {
  const size_t length = length_bytes / sizeof(uint16_t);
  if (length == 0 || length > kMaxSampleLength) return nullptr;
  std::unique_ptr<Sample> sample(new (std::nothrow) Sample);
  if (!sample) return nullptr;
  sample->data = buffer_new<uint16_t>(length);
  if (!sample->data) return nullptr;
  std::memcpy(sample->data.get(), data, length * sizeof(uint16_t));
  sample->length = uint32_t(length);
  return sample.release();
}

Sample* sample_adopt(Buffer<uint16_t> data, size_t length, int32_t offset) {
  if (!data || length == 0 || length > kMaxSampleLength) return nullptr;
  std::unique_ptr<Sample> sample(new (std::nothrow) Sample);
  if (!sample) return nullptr;
  sample->data = std::move(data);
  sample->length = uint32_t(length);
  sample->bias = offset - 32768;
  return sample.release();
}

Buffer<uint16_t> sample_release(Sample* sample, size_t* length) {
  *length = 0;
  if (!sample) return nullptr;
  {
    DeviceLock lock;
    for (Voice& voice : voices) {
      if (voice.sample == sample) voice.sample = nullptr;
    }
  }
  *length = sample->length;
  Buffer<uint16_t> data = std::move(sample->data);
  delete sample;
  return data;
}

void sample_free(Sample* sample) {
  size_t length;
  sample_release(sample, &length);
}

void sample_set_defaults(Sample* sample, int frequency) {
  if (sample && frequency >= kMinFrequency && frequency <= kMaxFrequency) {
    sample->frequency = frequency;
  }
}

void sample_set_loop_mode(Sample* sample, int loop_mode) {
  if (sample &&
      (loop_mode == kLoopOnce || loop_mode == kLoopForward || loop_mode == kLoopPingPong)) {
    sample->loop_mode = loop_mode;
  }
}

int sample_frequency(const Sample* sample) {
  return sample ? sample->frequency : 0;
}
int sample_loop_mode(const Sample* sample) {
  return sample ? sample->loop_mode : 0;
}
size_t sample_length(const Sample* sample) {
  return sample ? sample->length : 0;
}

VoiceHandle voice_play(Sample* sample) {
  return voice_play_from(sample, 0);
}

VoiceHandle voice_play_from(Sample* sample, size_t index) {
  if (!sample) return 0;
  DeviceLock lock;
  for (uint32_t slot = 0; slot < kVoiceCount; ++slot) {
    Voice& voice = voices[slot];
    if (voice.sample) continue;
    voice.generation = voice.generation == kMaxGeneration ? 1 : voice.generation + 1;
    voice.loop_mode = sample->loop_mode;
    // A ping-pong of one sample has nothing to turn at; it repeats like a forward loop.
    voice.period = voice.loop_mode == kLoopPingPong && sample->length > 1 ? 2 * sample->length - 2
                                                                          : sample->length;
    voice.position = uint64_t(std::min<size_t>(index, sample->length - 1)) << 32;
    voice.paused = false;
    voice.step = uint64_t(sample->frequency) * kOne / kMixRate;
    voice.sample = sample;
    return voice.generation << kSlotBits | slot;
  }
  return 0;
}

void voice_stop(VoiceHandle handle) {
  DeviceLock lock;
  if (Voice* voice = voice_find(handle)) voice->sample = nullptr;
}

bool voice_is_playing(VoiceHandle handle) {
  DeviceLock lock;
  return voice_find(handle) != nullptr;
}

void voice_set_paused(VoiceHandle handle, bool paused) {
  DeviceLock lock;
  if (Voice* voice = voice_find(handle)) voice->paused = paused;
}

bool voice_is_paused(VoiceHandle handle) {
  DeviceLock lock;
  const Voice* voice = voice_find(handle);
  return voice != nullptr && voice->paused;
}

bool voice_get_position(VoiceHandle handle, size_t* index) {
  DeviceLock lock;
  const Voice* voice = voice_find(handle);
  if (voice == nullptr) return false;
  *index = voice_fold(*voice, uint32_t(voice->position >> 32));
  return true;
}

void voice_set_position(VoiceHandle handle, size_t index) {
  DeviceLock lock;
  Voice* voice = voice_find(handle);
  if (voice == nullptr) return;
  const uint32_t length = voice->sample->length;
  const uint32_t at = uint32_t(std::min<size_t>(index, length - 1));
  // On its way back a ping-pong voice reads sample i at position period - i; the two ends are
  // where it turns, and each has one position only.
  const bool running_back = voice->loop_mode == kLoopPingPong && voice->position >> 32 >= length;
  const uint32_t m = running_back && at > 0 && at < length - 1 ? voice->period - at : at;
  voice->position = uint64_t(m) << 32;
}
