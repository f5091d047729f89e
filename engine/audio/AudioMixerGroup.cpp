/*
 * Converts group volumes from decibels to linear gain and multiplies them up the parent chain to
 * the root.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine {

AudioMixerGroup::AudioMixerGroup(std::string name, AudioMixer* mixer, std::shared_ptr<AudioMixerGroup> parent)
    : mixer_(mixer), parent_(std::move(parent)) {
  SetName(std::move(name));
}

float AudioMixerGroup::DbToLinear(float dB) {
  if (!(dB > kSilentDb)) return 0.0f;  // NaN counts as silent too
  // -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10.
  return std::pow(10.0f, dB / 20.0f);
}

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name() : name(); }

void AudioMixerGroup::SetVolumeDb(float dB) {
  // Mixer faders stop at +20 dB; below -80 dB is silence anyway.
  volumeDb_ = std::isnan(dB) ? kSilentDb : std::clamp(dB, kSilentDb, 20.0f);
}

float AudioMixerGroup::EffectiveGain() const {
  float gain = 1.0f;
  // Gains multiply, so two nested groups at -20 dB give 0.01, and one silent parent silences
  // everything below it.
  for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) gain *= DbToLinear(g->volumeDb_);
  return gain;
}

}  // namespace engine
