#include "sound/sound.h"

#include "sound/preferences.h"
#include "sound/waveform.h"

Sample* current_sample = nullptr;
VoiceHandle current_voice = 0;

bool SoundOpen() {
  return mixer_open();
}

void SoundClose() {
  mixer_close();
  sample_free(current_sample);
  current_sample = nullptr;
}

void SoundUpdate(const Image* image) {
  const Preferences& preferences = current_preferences;
  // No picture, a picture of no pixels, or a block whose memory could not be had all come
  // out as a block of no samples; the sample made from it is null, like any failed load.
  SampleBlock block;
  if (image) block = BuildWaveform(*image, preferences.channel, preferences.direction);
  sample_free(current_sample);
  current_sample = sample_create(block.samples.get(), block.count * sizeof(uint16_t));
  sample_set_defaults(current_sample, preferences.sample_rate);
  sample_set_loop_mode(current_sample, preferences.loop_mode);
  // The block goes here; the sample keeps its own copy.
}

void SoundPlay() {
  voice_stop(current_voice);
  if (current_sample) current_voice = voice_play(current_sample);
}

void SoundStop() {
  voice_stop(current_voice);
}
