/*
 * Adds the track position, fades and mood of a music set to the copying and data registration of a
 * plain set. Copying runs in two layers, the base settings first and then CopyMusicSettings, and
 * both Clone calls go through the copy constructor.
 */
#include "game/audio/ConfiguredAudioClipsAdvanced.h"

#include "game/audio/SoundSetFields.h"

ConfiguredAudioClipsAdvanced::ConfiguredAudioClipsAdvanced(const ConfiguredAudioClipsAdvanced& other)
    : ConfiguredAudioClips(other) {
  CopyMusicSettings(other);
}

ConfiguredAudioClipsAdvanced& ConfiguredAudioClipsAdvanced::operator=(const ConfiguredAudioClipsAdvanced& o) {
  if (this == &o) return *this;
  ConfiguredAudioClips::operator=(o);
  CopyMusicSettings(o);
  return *this;
}

// Holds just the fields the base copy doesn't know. The track index is among them, so a clone
// carries on from the same track instead of the first.
void ConfiguredAudioClipsAdvanced::CopyMusicSettings(const ConfiguredAudioClipsAdvanced& o) {
  musicPhilter = o.musicPhilter;
  clipNormalizedStartPosition = o.clipNormalizedStartPosition;
  fadeInClip = o.fadeInClip;
  fadeOutClip = o.fadeOutClip;
  fadeSpeed = o.fadeSpeed;
  currentMusicClipIndex = o.currentMusicClipIndex;
}

// Overridden so that cloning through a base pointer keeps the music fields.
std::shared_ptr<ConfiguredAudioClips> ConfiguredAudioClipsAdvanced::Clone() const { return CloneAdvanced(); }

std::shared_ptr<ConfiguredAudioClipsAdvanced> ConfiguredAudioClipsAdvanced::CloneAdvanced() const {
  return std::make_shared<ConfiguredAudioClipsAdvanced>(*this);
}

void ConfiguredAudioClipsAdvanced::IncrementMusicClipIndex() {
  ++currentMusicClipIndex;
  // With 3 clips the index goes 0, 1, 2, 0. An empty list also ends at 0, since 1 >= 0, so callers
  // must check for clips before indexing.
  if (currentMusicClipIndex >= static_cast<int>(clips.size())) currentMusicClipIndex = 0;
}

SERPENT_REGISTER(ConfiguredAudioClipsAdvanced) {
  engine::RegisterEnum<ConfiguredAudioClipsAdvanced::EMusicPhilter>(
      {{"All", 0}, {"ForIdle", 1}, {"ForDynamicAction", 2}});
  type.Base("ConfiguredAudioClips");
  RegisterSoundSetFields(type);
  type.Field("musicPhilter", &ConfiguredAudioClipsAdvanced::musicPhilter);
  type.Field("clipNormalizedStartPosition", &ConfiguredAudioClipsAdvanced::clipNormalizedStartPosition);
  type.Field("fadeInClip", &ConfiguredAudioClipsAdvanced::fadeInClip);
  type.Field("fadeOutClip", &ConfiguredAudioClipsAdvanced::fadeOutClip);
  type.Field("fadeSpeed", &ConfiguredAudioClipsAdvanced::fadeSpeed);
  type.Field("currentMusicClipIndex", &ConfiguredAudioClipsAdvanced::currentMusicClipIndex);
}
