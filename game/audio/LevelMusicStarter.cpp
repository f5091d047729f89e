#include "game/audio/LevelMusicStarter.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/AudioManager.h"
#include "game/audio/MusicConfigurations.h"

void LevelMusicStarter::Awake() { InitConfiguration(); }

void LevelMusicStarter::Start() {
  if (playLevelMusic) PlayLevelMusic();
}

void LevelMusicStarter::InitConfiguration() {
  if (!musicConfigurations) {
    engine::Log::Error("[Audio] LevelMusicStarter has no music configuration", this);
    return;
  }
  musicConfigurations->Init();
}

void LevelMusicStarter::PlayLevelMusic() { AudioManager::Get()->PlayLevelMusic(); }

SERPENT_REGISTER(LevelMusicStarter) {
  type.Field("musicConfigurations", &LevelMusicStarter::musicConfigurations);
  type.Field("playLevelMusic", &LevelMusicStarter::playLevelMusic);
  type.Method("InitConfiguration", &LevelMusicStarter::InitConfiguration);
  type.Method("PlayLevelMusic", &LevelMusicStarter::PlayLevelMusic);
}
