/*
 * Plays a sound set by handing its clips to the AudioManager, one random clip or the whole list,
 * and copies sets as plain values. The public play calls all end in PlayClips; they differ only in
 * the position and in whether the camera-distance pitch rule applies. The set passes itself and a
 * clip index, so the manager works from this object's settings.
 */
#include "game/audio/ConfiguredAudioClips.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/audio/AudioManager.h"
#include "game/audio/SoundSetFields.h"

// The Asset base starts fresh instead of being copied, so only what CopySettings lists comes over
// from the other set.
ConfiguredAudioClips::ConfiguredAudioClips(const ConfiguredAudioClips& other)
    : engine::Asset(), std::enable_shared_from_this<ConfiguredAudioClips>() {
  CopySettings(other);
}

ConfiguredAudioClips& ConfiguredAudioClips::operator=(const ConfiguredAudioClips& other) {
  if (this != &other) CopySettings(other);
  return *this;
}

// The copy constructor, assignment and Clone rely on this list: a setting added to the class but
// not here silently keeps its old or default value in copies.
void ConfiguredAudioClips::CopySettings(const ConfiguredAudioClips& o) {
  SetName(o.name());
  clipDescription = o.clipDescription;
  clips = o.clips;
  volume = o.volume;
  pitchVariance = o.pitchVariance;
  pitch = o.pitch;
  delayVariations = o.delayVariations;
  playRandom = o.playRandom;
  worldPlayType = o.worldPlayType;
  m_audioMixerGroup = o.m_audioMixerGroup;
  clipWorldPosition = o.clipWorldPosition;
  loop = o.loop;
}

std::shared_ptr<ConfiguredAudioClips> ConfiguredAudioClips::Clone() const {
  return std::make_shared<ConfiguredAudioClips>(*this);
}

void ConfiguredAudioClips::Play() { Play(engine::Vector3(0, 0, 0)); }

void ConfiguredAudioClips::Play(const engine::Vector3& position) { PlayClips(position, true); }

void ConfiguredAudioClips::PlayInWorld(const engine::Vector3& position) { PlayClips(position, false); }

void ConfiguredAudioClips::PlayClips(const engine::Vector3& position, bool pitchByDistance) {
  engine::Log::Info("SOUND play " + clipDescription);
  if (clips.empty()) return;
  // Comes after the empty check, so a set without clips is logged but keeps its previous position.
  clipWorldPosition = position;
  const int count = static_cast<int>(clips.size());
  // Written as a negation so that zero, negative and NaN delays all play at once.
  if (!(delayVariations > 0)) {
    if (playRandom) {
      AudioManager::PlayWorldSound(this, engine::Random::Range(0, count), pitchByDistance);
    } else {
      for (int i = 0; i < count; ++i) AudioManager::PlayWorldSound(this, i, pitchByDistance);
    }
    return;
  }
  AudioManager* manager = AudioManager::Get();
  if (playRandom) {
    manager->PlayDelayedSound(this, engine::Random::Range(0, count), engine::Random::value() * delayVariations,
                              pitchByDistance);
  } else {
    // Each clip draws its own delay, so the clips spread out: with delayVariations 0.5, draws of
    // 0.2 and 0.8 start them after 0.1 s and 0.4 s.
    for (int i = 0; i < count; ++i)
      manager->PlayDelayedSound(this, i, engine::Random::value() * delayVariations, pitchByDistance);
  }
}

SERPENT_REGISTER(ConfiguredAudioClips) {
  engine::RegisterEnum<ConfiguredAudioClips::EAudioPlayType>({{"Play2D", 0}, {"Play3D", 1}});
  RegisterSoundSetFields(type);
}
