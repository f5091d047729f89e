/*
 * Picks the other party's transform: its body's when it has one, else its object's, else null.
 */
#include "engine/physics/Collision.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

Transform* Collision::transform() const {
  if (rigidbody) return rigidbody->transform();
  return gameObject ? &gameObject->transform() : nullptr;
}

}  // namespace engine
