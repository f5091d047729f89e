/*
 * Raises its object by a step scaled to the frame time and destroys it in the first frame where
 * the summed age reaches the lifetime.
 */
#include "game/world/FloatingMessage.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

void FloatingMessage::Update() {
  const float dt = engine::Time::deltaTime();
  age += dt;
  transform()->SetPosition(transform()->position() + engine::Vector3(0, riseSpeed * dt, 0));
  if (age >= lifetime) engine::Destroy(gameObject());
}

SERPENT_REGISTER(FloatingMessage) {
  type.Field("lifetime", &FloatingMessage::lifetime);
  type.Field("riseSpeed", &FloatingMessage::riseSpeed);
}
