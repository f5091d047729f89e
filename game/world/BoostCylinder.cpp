/*
 * Launches a rigid body once on each entry into the trigger; colliders whose object carries no
 * body of its own are ignored.
 */
#include "game/world/BoostCylinder.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

void BoostCylinder::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  auto* body = other->gameObject()->GetComponent<engine::RigidBody>();
  if (!body) return;
  engine::Vector3 v = body->velocity();
  // The fall is cancelled before the launch is added, so a body dropping at 8 m/s does not lose
  // that much of its climb.
  if (removeGravity && v.y < 0) body->SetVelocity(engine::Vector3(v.x, 1, v.z));
  body->AddForce(-transform()->forward() * addForce, engine::ForceMode::VelocityChange);
}

SERPENT_REGISTER(BoostCylinder) {
  type.Field("removeGravity", &BoostCylinder::removeGravity);
  type.Field("addForce", &BoostCylinder::addForce);
}
