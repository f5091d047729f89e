// One group of an audio mixer: a volume in decibels applied to everything routed through it
// and, after it, through its parent groups up to the mixer's master group.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup : public Object {
 public:
  AudioMixerGroup(std::string name, AudioMixer* mixer, std::shared_ptr<AudioMixerGroup> parent);

  // At or below this a group is silent (a gain of exactly 0).
  static constexpr float kSilentDb = -80.0f;
  // 10^(dB/20), and 0 at or below kSilentDb.
  static float DbToLinear(float dB);

  // Empty once the mixer has gone.
  AudioMixer* audioMixer() const { return mixer_.Get(); }
  const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
  // "Master/SFX": the names from the master group down to this one.
  std::string path() const;

  float volumeDb() const { return volumeDb_; }
  void SetVolumeDb(float dB);
  // Product of the linear gains of this group and every parent.
  float EffectiveGain() const;

 private:
  Ref<AudioMixer> mixer_;
  std::shared_ptr<AudioMixerGroup> parent_;
  float volumeDb_ = 0;
};

}  // namespace engine
