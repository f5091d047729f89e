// A sound set: a named list of clips with how to play them (volume, pitch spread, random delay,
// one or all, 2D or 3D). Gameplay code keeps sets in tuning fields and calls Play; every sound
// gets its own source from the AudioManager. Sets are plain values copied with their owner; a
// set may also be kept in a data file of its own ("type": "ConfiguredAudioClips") that tuning
// fields name by path, so many props can share one definition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
}  // namespace engine

class ConfiguredAudioClips : public engine::Asset, public std::enable_shared_from_this<ConfiguredAudioClips> {
 public:
  enum class EAudioPlayType : int { Play2D = 0, Play3D = 1 };

  std::string clipDescription = "Custom";
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  float volume = 1;            // linear source volume
  float pitchVariance = 0;     // each play adds a uniform random value in [-v, +v] to the pitch
  float pitch = 0;             // added to the pitch when above 0
  float delayVariations = 0;   // seconds; above 0 each clip waits a random delay in [0, v]
  bool playRandom = false;     // one random clip instead of all of them
  EAudioPlayType worldPlayType = EAudioPlayType::Play3D;
  std::shared_ptr<engine::AudioMixerGroup> m_audioMixerGroup;
  engine::Vector3 clipWorldPosition{0, 0, 0};  // world space, metres; where the last Play was
  bool loop = false;

  ConfiguredAudioClips() = default;
  // Copies the settings and shares the clips; the copy is a new object of its own.
  ConfiguredAudioClips(const ConfiguredAudioClips& other);
  ConfiguredAudioClips& operator=(const ConfiguredAudioClips& other);
  ~ConfiguredAudioClips() override = default;

  // A copy of the same kind (a music set stays a music set).
  virtual std::shared_ptr<ConfiguredAudioClips> Clone() const;

  // Plays at the world origin.
  void Play();
  // Plays at `position` (world space): one random clip or all of them, at once or each after
  // its random delay.
  void Play(const engine::Vector3& position);
  // The same without the camera-distance rule: a 3D set is heard through the listener from
  // `position` at its own pitch however far the camera is, and fades with the source's
  // distance settings. For sounds of the world seen from a follow camera that sits farther
  // than the rule allows (it would drop them or lower them by most of an octave).
  void PlayInWorld(const engine::Vector3& position);

 private:
  void PlayClips(const engine::Vector3& position, bool pitchByDistance);
  void CopySettings(const ConfiguredAudioClips& other);
};
