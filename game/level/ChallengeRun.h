// Sits on a challenge track's location while it is played: times the run from tap to play, and
// when the snake wins keeps the result as the seed's best if it beats it, then ends the
// challenge, so that the next scene load brings the normal level back. A loss keeps the
// challenge: the retry replays the same track.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/EventsController.h"

class ChallengeRun : public engine::Behaviour {
 public:
  int seed = 0;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnTapToPlay();
  void OnGameOver(EventsController::EGameOverReason reason);

  double startedAt_ = 0;  // game seconds
};
