/*
 * Answers a particle ray cast with the closest hit of the scene query and copies over the fields
 * particles use; on a miss, hit is left untouched.
 */
#include "engine/physics/PhysicsParticleWorld.h"

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

bool PhysicsParticleWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                   ParticleRayHit& hit) {
  RaycastHit h;
  if (!Physics::Raycast(origin, direction, h, maxDistance, layerMask, QueryTriggerInteraction::Ignore)) return false;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  // The object is null when the hit names no collider.
  hit.object = h.collider ? h.collider->gameObject() : nullptr;
  return true;
}

}  // namespace engine
