/*
 * Follows one run through the game's events: a tap restarts the clock, and the first win or loss
 * fixes the result. Only a win goes on to the record and ends the challenge.
 */
#include "game/level/ChallengeRun.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/ChallengeMode.h"
#include "game/snake/SnakeBuilder.h"

engine::Ref<ChallengeRun> ChallengeRun::get;

void ChallengeRun::Awake() {
  get = this;
  EventsController::OnTapToPlay.Add(this, &ChallengeRun::OnTapToPlay);
  EventsController::OnGameOver.Add(this, &ChallengeRun::OnGameOver);
  // A first value for the clock, replaced at the tap.
  startedAt_ = engine::Time::timeAsDouble();
}

void ChallengeRun::OnDestroy() {
  EventsController::OnTapToPlay.Remove(this, &ChallengeRun::OnTapToPlay);
  EventsController::OnGameOver.Remove(this, &ChallengeRun::OnGameOver);
}

void ChallengeRun::OnTapToPlay() { startedAt_ = engine::Time::timeAsDouble(); }

void ChallengeRun::OnGameOver(EventsController::EGameOverReason reason) {
  using Reason = EventsController::EGameOverReason;
  // A result already set blocks later events, so a run is recorded at most once.
  if ((reason != Reason::Win && reason != Reason::Lose) || !ChallengeMode::active() || result) return;
  ChallengeMode::Result run;
  if (SnakeBuilder* body = SnakeBuilder::get.Get()) run.segments = static_cast<int>(body->snakeFragments.size());
  run.seconds = static_cast<float>(engine::Time::timeAsDouble() - startedAt_);
  // Stored before the loss returns, so a lost run has its result too.
  result = run;
  if (reason == Reason::Lose) return;
  won = true;
  newBest = ChallengeMode::Record(seed, run);
  char line[160];
  std::snprintf(line, sizeof line, "Challenge %d won with %d segments in %.1f s%s", seed, run.segments,
                run.seconds, newBest ? ": a new best" : "");
  engine::Log::Info(line, this);
  ChallengeMode::End();
}
