// Makes an effect (a particle template) where its object stands, when an event of the level
// data calls Spawn (a prop's onShatter, for one). The effect is removed `lifetime` seconds later;
// the marks its particles leave stay with the scene.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace engine {
class ObjectTemplate;
}

class EffectSpawner : public engine::Behaviour {
 public:
  std::shared_ptr<engine::ObjectTemplate> effect;
  engine::Vector3 offset{0, 0, 0};  // m, world space, from the object's position
  float lifetime = 4;               // s of game time

  void Spawn();
};
