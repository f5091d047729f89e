/*
 * Keeps the music and effects switches in the settings store and turns them into mixer levels in
 * decibels. The store is the only record of a switch: the object holds no copy, and the mixer
 * methods read the value back each time. Those methods can also be called alone, to bring the
 * mixer in line with the store without raising an event.
 */
#include "game/audio/AudioData.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroupCodec.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/SettingsStore.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"
#include "game/audio/LevelMusicDataCodec.h"
#include "game/core/PlayerData.h"

engine::Event<> AudioData::OnMusicChange;
engine::Event<> AudioData::OnSFXChange;
engine::Ref<AudioData> AudioData::Get;

namespace {
engine::SettingsStore& Store() { return engine::SettingsStore::Current(); }
const char* Word(bool b) { return b ? "True" : "False"; }
constexpr float kOnDb = 0;
// -80 dB is a gain of 10^(-80/20) = 0.0001, in effect silence; 0 dB leaves the level unchanged.
constexpr float kOffDb = -80;
}  // namespace

// The switches leave the global listener volume alone: it carries every group, so muting it
// with the music switch silenced the effects as well.
void AudioData::Awake() { Get = this; }

bool AudioData::music() const { return Store().GetInt("Music", 1) > 0; }

// The store is written first because SetMusicMixerGroup takes no value and reads the switch
// through music(). The event comes last, so listeners find store and mixer already updated. If the
// mixer is missing, the choice is still saved and the event still raised.
void AudioData::setMusic(bool on) {
  Store().SetInt("Music", on ? 1 : 0);
  SetMusicMixerGroup();
  OnMusicChange.Raise();
}

bool AudioData::sound() const { return Store().GetInt("SFX", 1) > 0; }

void AudioData::setSound(bool on) {
  Store().SetInt("SFX", on ? 1 : 0);
  SetSFXMixerGroup();
  OnSFXChange.Raise();
}

// A missing mixer or an unexposed parameter is logged and otherwise ignored, so callers carry on.
void AudioData::SetParameter(const char* parameter, bool on) {
  if (!audioMixer) {
    engine::Log::Error(std::string("[Audio] AudioData has no audio mixer to set \"") + parameter + "\"", this);
    return;
  }
  if (!audioMixer->SetFloat(parameter, on ? kOnDb : kOffDb))
    engine::Log::Error("[Audio] the mixer " + audioMixer->assetPath() + " exposes no \"" + parameter + "\"", this);
}

void AudioData::SetMusicMixerGroup() { SetParameter("Music", music()); }
void AudioData::SetSFXMixerGroup() { SetParameter("SFX", sound()); }
// Only the mixer changes, so a later SetSFXMixerGroup brings back the level the stored switch asks
// for.
void AudioData::DisableSFXOnMenu() { SetParameter("SFX", false); }

// Each switch is negated on its own, not set to a common state: music on with effects off becomes
// music off with effects on.
void AudioData::SoundEnableDisable() {
  engine::Log::Error(std::string("Call sound sett - ") + Word(music()) + "-" + Word(sound()));
  setMusic(!music());
  setSound(!sound());
}

// This switch belongs to PlayerData; neither the mixer nor the events here are involved.
void AudioData::VibrationEnableDisable() { PlayerData::setVibration(!PlayerData::vibration()); }

SERPENT_REGISTER(AudioData) {
  type.Field("winEffect", &AudioData::winEffect);
  type.Field("shockSkillSFX", &AudioData::shockSkillSFX);
  type.Field("iceSkillSFX", &AudioData::iceSkillSFX);
  type.Field("levelMusicDatas", &AudioData::levelMusicDatas);
  type.Field("audioMixer", &AudioData::audioMixer);
  type.Field("musicMixerGroup", &AudioData::musicMixerGroup);
  type.Field("soundMixerGroup", &AudioData::soundMixerGroup);
  type.Field("soundIndex", &AudioData::soundIndex);
  type.Method("setMusic", &AudioData::setMusic);
  type.Method("setSound", &AudioData::setSound);
  type.Method("SetMusicMixerGroup", &AudioData::SetMusicMixerGroup);
  type.Method("SetSFXMixerGroup", &AudioData::SetSFXMixerGroup);
  type.Method("DisableSFXOnMenu", &AudioData::DisableSFXOnMenu);
  type.Method("SoundEnableDisable", &AudioData::SoundEnableDisable);
  type.Method("VibrationEnableDisable", &AudioData::VibrationEnableDisable);
}
