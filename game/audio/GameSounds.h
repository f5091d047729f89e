// What the player hears of the game's rules. The rules only tell the event hub what happened
// (food eaten, a segment lost, a wall scraped, a spear trap, thin or fat, a segment over the
// finish, the level won or lost, a tap on the interface); this behaviour listens and plays the
// sound set configured for each, at the place it happened for sets played in 3D. Big moments
// (a wall smashed, a trap, the end of a level) duck the music: an exposed mixer parameter is
// lowered at once, held, and brought back, on real time so a slowed game ducks the same.
//
// It sits on the persistent rig beside the audio manager and stays subscribed for the whole run.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "game/core/EventsController.h"

namespace engine {
class AudioMixer;
}

class GameSounds : public engine::Behaviour {
 public:
  ConfiguredAudioClips foodEaten;
  ConfiguredAudioClips segmentLost;
  ConfiguredAudioClips wallScraped;
  ConfiguredAudioClips spearTrap;
  ConfiguredAudioClips becameThin;
  ConfiguredAudioClips becameFat;
  ConfiguredAudioClips finishCrossed;  // once per segment, each a step higher
  ConfiguredAudioClips levelWon;
  ConfiguredAudioClips levelLost;
  ConfiguredAudioClips uiTap;

  float finishPitchStep = 0.05f;     // added to the pitch for each segment already over the finish
  float sizeChangeInterval = 0.12f;  // s of real time: a quicker flip of thin and fat stays silent

  std::shared_ptr<engine::AudioMixer> audioMixer;
  std::string duckParameter = "MusicDuck";
  float duckDb = -9;          // dB the music goes down by
  float duckHoldSeconds = 0.6f;
  float duckReleaseSeconds = 0.8f;

  // Lowers the music now and brings it back after the hold and the release.
  void DuckMusic();
  // The parameter's value at this moment of the duck, in dB (0 when not ducking).
  float CurrentDuckDb() const;

  void OnSnakeAteFood(engine::Vector3 position);
  void OnSnakeLostSegment(engine::Vector3 position);
  void OnSnakeScrapedWall(engine::Vector3 position);
  void OnSpearTrapHit(engine::Vector3 position);
  void OnSnakeSizeChanged(bool isLarge);
  void OnSnakeFragEnterFinish();
  void OnEnemyKilled();
  void OnGameOver(EventsController::EGameOverReason reason);
  void OnUITap();
  void OnNewSceneLoaded();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Subscribe(bool on);  // adds (or removes) every hub handler
  void ApplyDuck();

  int finishCount_ = 0;            // segments over the finish in this level
  float lastSizeChange_ = -1e9f;   // real time of the last thin/fat sound
  float duckLeft_ = 0;             // s of hold and release still to run
};
