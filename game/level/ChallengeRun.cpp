#include "game/level/ChallengeRun.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/ChallengeMode.h"
#include "game/snake/SnakeBuilder.h"

void ChallengeRun::Awake() {
  EventsController::OnTapToPlay.Add(this, &ChallengeRun::OnTapToPlay);
  EventsController::OnGameOver.Add(this, &ChallengeRun::OnGameOver);
  startedAt_ = engine::Time::timeAsDouble();
}

void ChallengeRun::OnDestroy() {
  EventsController::OnTapToPlay.Remove(this, &ChallengeRun::OnTapToPlay);
  EventsController::OnGameOver.Remove(this, &ChallengeRun::OnGameOver);
}

void ChallengeRun::OnTapToPlay() { startedAt_ = engine::Time::timeAsDouble(); }

void ChallengeRun::OnGameOver(EventsController::EGameOverReason reason) {
  if (reason != EventsController::EGameOverReason::Win || !ChallengeMode::active()) return;
  ChallengeMode::Result result;
  if (SnakeBuilder* body = SnakeBuilder::get.Get()) result.segments = static_cast<int>(body->snakeFragments.size());
  result.seconds = static_cast<float>(engine::Time::timeAsDouble() - startedAt_);
  const bool best = ChallengeMode::Record(seed, result);
  char line[160];
  std::snprintf(line, sizeof line, "Challenge %d won with %d segments in %.1f s%s", seed, result.segments,
                result.seconds, best ? ": a new best" : "");
  engine::Log::Info(line, this);
  ChallengeMode::End();
}
