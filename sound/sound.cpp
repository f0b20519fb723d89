#include "sound/sound.h"

#include <algorithm>

#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "sound/tone.h"

Sample* current_sample = nullptr;
VoiceHandle current_voice = 0;

namespace {

// The shape of the picture current_sample was made from, as heard; only the shape's fields
// are used.
SoundPlace sound_shape;

// The last explore tone; freeing it silences its voice.
Sample* tone_sample = nullptr;

}  // namespace

bool SoundOpen() {
  return mixer_open();
}

void SoundClose() {
  mixer_close();
  sample_free(current_sample);
  current_sample = nullptr;
  sample_free(tone_sample);
  tone_sample = nullptr;
}

void SoundUpdate(const Image* image) {
  const Preferences& preferences = current_preferences;
  // No picture, a picture of no pixels, or a block whose memory could not be had all come
  // out as a block of no samples; the sample made from it is null, like any failed load.
  // The old sample's memory is used again when it is large enough: a rebuild of the same
  // picture (another channel, direction, rate or loop) then touches no fresh memory, and the
  // new sample takes over the samples where they were made.
  size_t spare_count = 0;
  Buffer<uint16_t> spare = sample_release(current_sample, &spare_count);
  current_sample = nullptr;
  PictureSound sound;
  if (image) {
    ImageRows rows(*image);
    MakePictureSound(rows, preferences, &sound, std::move(spare), spare_count);
  }
  SoundAdopt(std::move(sound));
}

void SoundAdopt(PictureSound sound) {
  const Preferences& preferences = current_preferences;
  sample_free(current_sample);
  current_sample = sample_adopt(std::move(sound.samples), sound.count, sound.offset);
  sample_set_defaults(current_sample, preferences.sample_rate);
  sample_set_loop_mode(current_sample, preferences.loop_mode);
  sound_shape = SoundPlace{};
  if (current_sample) {
    sound_shape.style = sound.style;
    sound_shape.width = sound.width;
    sound_shape.height = sound.height;
    sound_shape.column_length = sound.column_length;
  }
}

void SoundPlay() {
  voice_stop(current_voice);
  if (current_sample) current_voice = voice_play(current_sample);
}

void SoundPlayFrom(size_t position) {
  voice_stop(current_voice);
  if (current_sample) current_voice = voice_play_from(current_sample, position);
}

void SoundStop() {
  voice_stop(current_voice);
}

void SoundTone(double frequency) {
  // Freeing the old tone silences its voice.
  sample_free(tone_sample);
  const std::vector<uint16_t> tone = MakeTone(frequency);
  tone_sample = sample_create(tone.data(), tone.size() * sizeof(uint16_t));
  voice_play(tone_sample);
}

SoundPlace SoundWhere() {
  SoundPlace place;
  if (current_sample == nullptr) return place;
  place.length = sample_length(current_sample);
  place.rate = sample_frequency(current_sample);
  place.style = sound_shape.style;
  place.width = sound_shape.width;
  place.height = sound_shape.height;
  place.column_length = sound_shape.column_length;
  // A voice of an older sample (freed when the sound was rebuilt) is no longer playing.
  if (!voice_get_position(current_voice, &place.position)) {
    place.state = SoundState::kStopped;
    place.position = 0;
    return place;
  }
  place.state = voice_is_paused(current_voice) ? SoundState::kPaused : SoundState::kPlaying;
  return place;
}

bool SoundPause() {
  if (SoundWhere().state != SoundState::kPlaying) return false;
  voice_set_paused(current_voice, true);
  return true;
}

bool SoundResume() {
  if (SoundWhere().state != SoundState::kPaused) return false;
  voice_set_paused(current_voice, false);
  return true;
}

bool SoundMove(int tenths) {
  const SoundPlace place = SoundWhere();
  if (place.state != SoundState::kPlaying && place.state != SoundState::kPaused) return false;
  const int64_t step = int64_t(place.length / 10) * tenths;
  const int64_t last = int64_t(place.length) - 1;
  voice_set_position(current_voice,
                     size_t(std::clamp<int64_t>(int64_t(place.position) + step, 0, last)));
  return true;
}
