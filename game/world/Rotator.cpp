/*
 * Update turns rotateChild when it is set and its own transform otherwise, scaling by frame time
 * so the rate does not depend on the frame rate.
 */
#include "game/world/Rotator.h"

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"

void Rotator::Update() {
  engine::Transform* target = rotateChild ? &rotateChild->transform() : transform();
  target->Rotate(rotateDir * rotateSpeed * engine::Time::deltaTime());
}

SERPENT_REGISTER(Rotator) {
  type.Field("rotateDir", &Rotator::rotateDir);
  type.Field("rotateSpeed", &Rotator::rotateSpeed);
  type.Field("rotateChild", &Rotator::rotateChild);
}
