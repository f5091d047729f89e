// Coin visuals. The player's coins are a number in the profile, paid on the win screen; this
// behaviour only holds a coin object's body and collider and a random delay before it flies.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

class Coin : public engine::Behaviour {
 public:
  engine::Ref<engine::RigidBody> m_body;
  engine::Ref<engine::Collider> m_collider;
  float delayToFly = 0;  // s, drawn from [0.2, 0.6] on creation

 protected:
  void Awake() override;
};
