/*
 * Turns events from the hub into sounds and music ducks. Awake subscribes the handlers and
 * OnDestroy removes them; most handlers just play their configured set, and the big moments also
 * call DuckMusic. A duck is a single countdown, duckLeft_, which Update runs down while ApplyDuck
 * writes the level derived from it to the mixer.
 */
#include "game/audio/GameSounds.h"

#include <algorithm>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"

using EC = EventsController;

void GameSounds::Awake() { Subscribe(true); }

// One list serves both directions, so what is added in Awake is exactly what OnDestroy removes. A
// new handler belongs here.
void GameSounds::Subscribe(bool on) {
  auto hook = [this, on](auto& event, auto method) {
    if (on)
      event.Add(this, method);
    else
      event.Remove(this, method);
  };
  hook(EC::OnSnakeAteFood, &GameSounds::OnSnakeAteFood);
  hook(EC::OnSnakeLostSegment, &GameSounds::OnSnakeLostSegment);
  hook(EC::OnSnakeScrapedWall, &GameSounds::OnSnakeScrapedWall);
  hook(EC::OnSpearTrapHit, &GameSounds::OnSpearTrapHit);
  hook(EC::OnSnakeSizeChanged, &GameSounds::OnSnakeSizeChanged);
  hook(EC::OnSnakeFragEnterFinish, &GameSounds::OnSnakeFragEnterFinish);
  hook(EC::OnEnemyKilled, &GameSounds::OnEnemyKilled);
  hook(EC::OnGameOver, &GameSounds::OnGameOver);
  hook(EC::OnUITap, &GameSounds::OnUITap);
  hook(EC::OnNewSceneLoaded, &GameSounds::OnNewSceneLoaded);
}

void GameSounds::OnDestroy() {
  Subscribe(false);
  // A duck cut short must not leave the music down.
  duckLeft_ = 0;
  // With the countdown at 0 this writes 0 dB to the mixer, which Update can no longer do for this
  // object.
  ApplyDuck();
}

void GameSounds::OnSnakeAteFood(engine::Vector3 position) { foodEaten.PlayInWorld(position); }
void GameSounds::OnSnakeLostSegment(engine::Vector3 position) { segmentLost.PlayInWorld(position); }
void GameSounds::OnSnakeScrapedWall(engine::Vector3 position) { wallScraped.PlayInWorld(position); }

void GameSounds::OnSpearTrapHit(engine::Vector3 position) {
  spearTrap.PlayInWorld(position);
  DuckMusic();
}

void GameSounds::OnSnakeSizeChanged(bool isLarge) {
  const float now = engine::Time::unscaledTime();
  // Measured from the last sound that played, not the last event: at 0.12 s, changes at 1.00, 1.08
  // and 1.13 play the first and third. Thin and fat share the one timer.
  if (now - lastSizeChange_ < sizeChangeInterval) return;
  lastSizeChange_ = now;
  (isLarge ? becameFat : becameThin).Play();
}

void GameSounds::OnSnakeFragEnterFinish() {
  // A copy per segment: the configured set keeps its own pitch.
  ConfiguredAudioClips step = finishCrossed;
  // With a set pitch of 0 and a step of 0.05 the first segment adds 0, the second 0.05, the fifth
  // 0.2. A negative set pitch counts as 0, as it does for the set itself, so it can't swallow the
  // first steps.
  step.pitch = std::max(0.0f, finishCrossed.pitch) + finishPitchStep * static_cast<float>(finishCount_);
  ++finishCount_;
  step.Play();
}

void GameSounds::OnEnemyKilled() { DuckMusic(); }

// Reasons other than Win and Lose play nothing and leave the music alone.
void GameSounds::OnGameOver(EventsController::EGameOverReason reason) {
  if (reason == EC::EGameOverReason::Win) {
    levelWon.Play();
    DuckMusic();
  } else if (reason == EC::EGameOverReason::Lose) {
    levelLost.Play();
    DuckMusic();
  }
}

void GameSounds::OnUITap() { uiTap.Play(); }

// Starts the rising finish pitch over for the new level.
void GameSounds::OnNewSceneLoaded() { finishCount_ = 0; }

void GameSounds::DuckMusic() {
  // Restarts the countdown instead of adding to it: with 0.6 s hold and 0.8 s release, a second
  // hit with 0.3 s left goes back to 1.4 s. Negative times count as 0.
  duckLeft_ = std::max(0.0f, duckHoldSeconds) + std::max(0.0f, duckReleaseSeconds);
  ApplyDuck();
}

float GameSounds::CurrentDuckDb() const {
  if (duckLeft_ <= 0) return 0;
  const float release = std::max(0.0f, duckReleaseSeconds);
  // The hold is the part of the countdown above the release time. With -9 dB and a 0.8 s release,
  // 1.0 s left gives -9 and 0.4 s left gives -4.5.
  if (duckLeft_ >= release || release <= 0) return duckDb;
  return duckDb * (duckLeft_ / release);  // straight back up in dB
}

void GameSounds::Update() {
  if (duckLeft_ <= 0) return;
  // Clamped to 0 before ApplyDuck, so the last step writes exactly 0 dB; after that the early
  // return leaves the mixer alone.
  duckLeft_ = std::max(0.0f, duckLeft_ - engine::Time::unscaledDeltaTime());
  ApplyDuck();
}

void GameSounds::ApplyDuck() {
  if (!audioMixer) return;
  // The value is written in any case, but a missing parameter is reported only while a duck is
  // running, not when the level is put back to 0.
  if (!audioMixer->SetFloat(duckParameter, CurrentDuckDb()) && duckLeft_ > 0)
    engine::Log::Error("[Audio] the mixer " + audioMixer->assetPath() + " exposes no \"" + duckParameter + "\"", this);
}

SERPENT_REGISTER(GameSounds) {
  type.Field("foodEaten", &GameSounds::foodEaten);
  type.Field("segmentLost", &GameSounds::segmentLost);
  type.Field("wallScraped", &GameSounds::wallScraped);
  type.Field("spearTrap", &GameSounds::spearTrap);
  type.Field("becameThin", &GameSounds::becameThin);
  type.Field("becameFat", &GameSounds::becameFat);
  type.Field("finishCrossed", &GameSounds::finishCrossed);
  type.Field("levelWon", &GameSounds::levelWon);
  type.Field("levelLost", &GameSounds::levelLost);
  type.Field("uiTap", &GameSounds::uiTap);
  type.Field("finishPitchStep", &GameSounds::finishPitchStep);
  type.Field("sizeChangeInterval", &GameSounds::sizeChangeInterval);
  type.Field("audioMixer", &GameSounds::audioMixer);
  type.Field("duckParameter", &GameSounds::duckParameter);
  type.Field("duckDb", &GameSounds::duckDb);
  type.Field("duckHoldSeconds", &GameSounds::duckHoldSeconds);
  type.Field("duckReleaseSeconds", &GameSounds::duckReleaseSeconds);
  type.Method("DuckMusic", &GameSounds::DuckMusic);
}
