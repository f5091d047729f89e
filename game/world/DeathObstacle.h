// A hazard volume on the track: every time the snake's head enters its trigger the snake loses
// a body segment (or the level, when none is left). Other segments pass unharmed.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class DeathObstacle : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> particles;  // carried in the level data

  void OnTriggerEnter(engine::Collider* other) override;
};
