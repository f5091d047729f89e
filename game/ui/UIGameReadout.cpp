/*
 * Stateless look-ups that fetch figures from the scene's singletons and the stored player data at
 * the moment of the call. Nothing is cached, so a caller that polls every frame follows a scene
 * change by itself.
 */
#include "game/ui/UIGameReadout.h"

#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/level/ChallengeRun.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"

int UIGameReadout::SnakeSegments() {
  SnakeBuilder* b = SnakeBuilder::get.Get();
  return b ? static_cast<int>(b->snakeFragments.size()) : 0;
}

// On false the out parameter keeps the caller's value, so test the result before using it.
bool UIGameReadout::HeadDistance(float& metres) {
  SnakeController* c = SnakeController::get.Get();
  if (!c) return false;
  metres = c->curDistanceInCurv;
  return true;
}

bool UIGameReadout::MainSplineLength(float& metres) {
  LocationController* l = LocationController::get.Get();
  Spline* s = l ? l->mainLevelSpline.Get() : nullptr;
  if (!s) return false;
  metres = s->Length;
  return true;
}

float UIGameReadout::LevelMoney() { return GameController::get ? GameController::get->levelMoney : 0.0f; }

float UIGameReadout::LevelMaxSegments() { return GameController::get ? GameController::get->levelMaxSegments : 0.0f; }

// The stored index counts from 0: index 4 reads as level 5.
int UIGameReadout::LevelNumber() { return PlayerData::curSceneIndex() + 1; }

float UIGameReadout::Coins() { return PlayerData::playerMoney(); }

const ChallengeRun* UIGameReadout::Challenge() { return ChallengeRun::get.Get(); }
