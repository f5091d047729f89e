// Sits on a challenge track's location while it is played: times the run from tap to play, and
// when the snake wins keeps the result as the seed's best if it beats it, then ends the
// challenge, so that the next scene load brings the normal level back. A loss keeps the
// challenge: the retry replays the same track. The result screens read how the run ended here.
#pragma once

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/ChallengeMode.h"
#include "game/core/EventsController.h"

class ChallengeRun : public engine::Behaviour {
 public:
  int seed = 0;
  // Once the run is over (won or lost): its segments and seconds since tap to play; and, for
  // a win, whether it became the seed's best.
  std::optional<ChallengeMode::Result> result;
  bool won = false, newBest = false;
  // The challenge track being played, if the location is one.
  static engine::Ref<ChallengeRun> get;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnTapToPlay();
  void OnGameOver(EventsController::EGameOverReason reason);

  double startedAt_ = 0;  // game seconds
};
