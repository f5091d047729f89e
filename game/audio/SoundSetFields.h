// The data fields every sound set has, registered the same way for plain sets and music sets
// (a music set's file and inline object take the plain set's fields too).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroupCodec.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClips.h"

template <class Set>
void RegisterSoundSetFields(engine::TypeBuilder<Set>& type) {
  type.Field("clipDescription", &ConfiguredAudioClips::clipDescription);
  type.Field("clips", &ConfiguredAudioClips::clips);
  type.Field("volume", &ConfiguredAudioClips::volume);
  type.Field("pitchVariance", &ConfiguredAudioClips::pitchVariance);
  type.Field("pitch", &ConfiguredAudioClips::pitch);
  type.Field("delayVariations", &ConfiguredAudioClips::delayVariations);
  type.Field("playRandom", &ConfiguredAudioClips::playRandom);
  type.Field("worldPlayType", &ConfiguredAudioClips::worldPlayType);
  type.Field("m_audioMixerGroup", &ConfiguredAudioClips::m_audioMixerGroup);
  type.Field("clipWorldPosition", &ConfiguredAudioClips::clipWorldPosition);
  type.Field("loop", &ConfiguredAudioClips::loop);
}
