#include "app/Autopilot.h"

#include "engine/core/SceneManager.h"

#include <algorithm>

#include "app/ScreenButtons.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/world/DeathObstacle.h"
#include "game/world/Obstacle.h"

namespace {
engine::InputSystem& Input() { return engine::Runtime::Current()->Module<engine::InputSystem>(); }
}  // namespace

void Autopilot::Press(engine::Vector2 at) {
  pointer_ = at;
  Input().QueuePointerDown(0, at);
}

void Autopilot::Release() {
  Input().QueuePointerUp(0, pointer_);
  holding_ = false;
}

bool Autopilot::NarrowAhead() const {
  SnakeController* snake = SnakeController::get.Get();
  LevelPrefab* level = LevelPrefab::get.Get();
  Spline* spline = level ? level->m_spline.Get() : nullptr;
  if (!snake || !spline || spline->Length <= 0) return false;
  // From behind the head (the body is still in there) to a little ahead of it.
  float speed = snake->maxVelocity * 1.3f;
  float from = std::max(0.0f, snake->curDistanceInCurv - narrowBehind);
  float to = std::min(spline->Length, snake->curDistanceInCurv + speed * lookAheadSeconds + 1.0f);
  // Only the road counts: fans' wind, bridges and whatever else stands over it are looked through.
  const int road = engine::Layers::GetMask({"Track"});
  for (float d = from; d <= to; d += 0.5f) {
    engine::Vector3 p = spline->transform()->TransformPoint(spline->GetSampleAtDistance(d).location);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(p + engine::Vector3(0, 3, 0), {0, -1, 0}, hit, 8.0f, road,
                                 engine::QueryTriggerInteraction::Ignore) &&
        hit.collider && hit.collider->gameObject()->CompareTag("Narrow"))
      return true;
  }
  return false;
}

bool Autopilot::Within(const std::vector<float>& at, float from, float to) {
  return std::any_of(at.begin(), at.end(), [&](float d) { return d >= from && d <= to; });
}

void Autopilot::Look(LevelPrefab* level) {
  seen_ = {};
  Spline* spline = level ? level->m_spline.Get() : nullptr;
  if (!spline || spline->Length <= 0) return;  // looked at again once the main spline is built
  seenLevel_ = level;
  // Distance along the main spline of the nearest point to an object.
  auto along = [&](engine::SceneObject* o) {
    CurveSample s = spline->GetProjectionSample(spline->transform()->InverseTransformPoint(o->transform().position()));
    float before = 0;
    for (const auto& c : spline->GetCurves()) {
      if (c.get() == s.curve) break;
      before += c->Length;
    }
    return before + s.distanceInCurve;
  };
  for (Obstacle* o : engine::FindObjectsOfType<Obstacle>())
    seen_.barriers.push_back(along(o->gameObject()));
  for (DeathObstacle* o : engine::FindObjectsOfType<DeathObstacle>()) seen_.saws.push_back(along(o->gameObject()));
}

void Autopilot::OnInput() {
  // A scene load begins a level afresh: nothing the pilot kept from the one before (the pause
  // between taps, a try at the other size) carries into it, so it plays a level the same
  // wherever the level comes in the session.
  if (engine::Runtime* r = engine::Runtime::Current(); r && r->scenes().loadsActivated() != loadsSeen_) {
    loadsSeen_ = r->scenes().loadsActivated();
    // Its first tap waits a moment: how soon the screens' buttons come up after a load depends
    // on what the interface was doing before it.
    nextTapAt_ = engine::Time::realtimeSinceStartup() + kTapSpacing;
    recoverUntil_ = 0;
    recoverThin_ = false;
    stuck_ = ProgressWatch(stuckSeconds);
  }
  if (tapping_) {  // the tap's release, one frame after its press
    Release();
    tapping_ = false;
    return;
  }
  double now = engine::Time::realtimeSinceStartup();
  auto buttons = ScreenButtons::Visible();
  if (!buttons.empty()) {
    if (holding_) {
      Release();
      return;
    }
    if (now < nextTapAt_) return;
    for (const auto& b : buttons) {
      bool result = b.action != ScreenButtons::Action::StartGame;
      if (result && !tapResultScreens) continue;
      Press(b.centre);
      tapping_ = true;
      nextTapAt_ = now + kTapSpacing;
      return;
    }
    return;
  }
  if (CoreController::gameState != EGameState::Game) {
    if (holding_) Release();
    return;
  }
  // The location's barriers and saws, once its main spline is built and play has begun.
  LevelPrefab* level = LevelPrefab::get.Get();
  if (level && seenLevel_.Get() != level) Look(level);
  SnakeController* snake = SnakeController::get.Get();
  float d = snake ? snake->curDistanceInCurv : 0;
  bool want = NarrowAhead() || Within(seen_.saws, d - sawAfter, d + sawBefore);
  // A barrier ahead wins: the snake must strike it fat.
  if (Within(seen_.barriers, d - 0.5f, d + wallBefore)) want = false;
  // Stuck: the running distance waits for a head that no longer reaches its aim point, held back
  // by a piece of body caught on the road's edge. The other size shifts the body: try it a while.
  const double t = engine::Time::timeAsDouble();
  if (t < recoverUntil_) {
    want = recoverThin_;
  } else {
    stuck_.Observe(t, snake ? snake->GetInstanceID() : 0, 0, d);
    if (stuck_.stalled()) {
      recoverThin_ = !holding_;
      recoverUntil_ = t + recoverSeconds;
      stuck_ = ProgressWatch(stuckSeconds);  // counted afresh once the try is over
      want = recoverThin_;
    }
  }
  if (want && !holding_) {
    // The touch area lies under every screen: the middle of the window is on it.
    auto* rs = engine::RenderSystem::Current();
    engine::Vector2 centre = rs ? engine::Vector2(rs->screenWidth(), rs->screenHeight()) * 0.5f : engine::Vector2(270, 480);
    Press(centre);
    holding_ = true;
  } else if (!want && holding_) {
    Release();
  }
}
