// Where the level data turns the music on: makes its music configuration the active one when
// it is created, and asks the audio manager for the active scene's music before its first
// frame. On the persistent rig it does so once a run, and the music then runs on across the
// scene loads; a copy in a scene asks again after each load of that scene (the manager refuses
// music that holds the track already playing).
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

class MusicConfigurations;

class LevelMusicStarter : public engine::Behaviour {
 public:
  std::shared_ptr<MusicConfigurations> musicConfigurations;
  bool playLevelMusic = true;

  // MusicConfigurations.Init on the configuration (an error line without one).
  void InitConfiguration();
  // AudioManager.PlayLevelMusic.
  void PlayLevelMusic();

 protected:
  void Awake() override;
  void Start() override;
};
