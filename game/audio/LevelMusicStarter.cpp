/*
 * Runs in two stages: Awake makes the configuration active, and Start then applies the stored
 * switches and asks for music. The music lookup needs an active configuration, so that step has to
 * come first.
 */
#include "game/audio/LevelMusicStarter.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/AudioData.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MusicConfigurations.h"

void LevelMusicStarter::Awake() { InitConfiguration(); }

void LevelMusicStarter::Start() {
  // Before the music request, so a stored "off" is already on the mixer when the first track
  // starts.
  if (applyStoredSwitches) ApplyStoredSwitches();
  if (playLevelMusic) PlayLevelMusic();
}

void LevelMusicStarter::InitConfiguration() {
  if (!musicConfigurations) {
    // Whatever configuration was active before stays active.
    engine::Log::Error("[Audio] LevelMusicStarter has no music configuration", this);
    return;
  }
  musicConfigurations->Init();
}

void LevelMusicStarter::PlayLevelMusic() { AudioManager::Get()->PlayLevelMusic(); }

void LevelMusicStarter::ApplyStoredSwitches() {
  AudioData* data = AudioData::Get.Get();
  // Without an AudioData the mixer is left as it is.
  if (!data) return;
  data->SetMusicMixerGroup();
  data->SetSFXMixerGroup();
}

SERPENT_REGISTER(LevelMusicStarter) {
  type.Field("musicConfigurations", &LevelMusicStarter::musicConfigurations);
  type.Field("playLevelMusic", &LevelMusicStarter::playLevelMusic);
  type.Field("applyStoredSwitches", &LevelMusicStarter::applyStoredSwitches);
  type.Method("InitConfiguration", &LevelMusicStarter::InitConfiguration);
  type.Method("PlayLevelMusic", &LevelMusicStarter::PlayLevelMusic);
  type.Method("ApplyStoredSwitches", &LevelMusicStarter::ApplyStoredSwitches);
}
