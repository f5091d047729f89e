#include "app/Autopilot.h"

#include <algorithm>

#include "app/ScreenButtons.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"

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
  // From a little behind the head (the body is still in there) to a little ahead of it.
  float speed = snake->maxVelocity * 1.3f;
  float from = std::max(0.0f, snake->curDistanceInCurv - 1.5f);
  float to = std::min(spline->Length, snake->curDistanceInCurv + speed * lookAheadSeconds + 1.0f);
  for (float d = from; d <= to; d += 0.5f) {
    engine::Vector3 p = spline->transform()->TransformPoint(spline->GetSampleAtDistance(d).location);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(p + engine::Vector3(0, 3, 0), {0, -1, 0}, hit, 8.0f) && hit.collider &&
        hit.collider->gameObject()->CompareTag("Narrow"))
      return true;
  }
  return false;
}

void Autopilot::OnInput() {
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
      nextTapAt_ = now + 0.5;
      return;
    }
    return;
  }
  if (CoreController::gameState != EGameState::Game) {
    if (holding_) Release();
    return;
  }
  bool want = NarrowAhead();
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
