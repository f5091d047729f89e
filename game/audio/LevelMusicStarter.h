// Where the level data turns the music on: makes its music configuration the active one when
// it is created, and asks the audio manager for the active scene's music before its first
// frame. On the persistent rig it does so once a run, and the music then runs on across the
// scene loads; a copy in a scene asks again after each load of that scene (the manager refuses
// music that holds the track already playing). It also puts the stored music and effects
// switches on the mixer before the first frame, so a switch turned off stays off next run.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

class MusicConfigurations;

class LevelMusicStarter : public engine::Behaviour {
 public:
  std::shared_ptr<MusicConfigurations> musicConfigurations;
  bool playLevelMusic = true;
  bool applyStoredSwitches = true;

  // MusicConfigurations.Init on the configuration (an error line without one).
  void InitConfiguration();
  // AudioManager.PlayLevelMusic.
  void PlayLevelMusic();
  // AudioData.SetMusicMixerGroup and SetSFXMixerGroup on the scene's AudioData (if there is one).
  void ApplyStoredSwitches();

 protected:
  void Awake() override;
  void Start() override;
};
