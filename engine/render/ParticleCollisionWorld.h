// What particle collision asks of the physics world: one ray cast. The physics module
// implements it over its scene query and hands it to RenderSystem::SetParticleCollisionWorld;
// the renderer does not link the physics engine.
#pragma once

#include "engine/math/Math.h"

namespace engine {

class SceneObject;

struct ParticleRayHit {
  Vector3 point{0, 0, 0};   // world, metres
  Vector3 normal{0, 1, 0};  // world, pointing out of the surface hit
  float distance = 0;       // metres from the ray origin
  SceneObject* object = nullptr;  // the object whose collider was hit
};

class ParticleCollisionWorld {
 public:
  virtual ~ParticleCollisionWorld() = default;
  // Closest hit of colliders on layers in layerMask (triggers do not count) along the ray from
  // origin in the normalised direction, within maxDistance metres.
  virtual bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                       ParticleRayHit& hit) = 0;
};

}  // namespace engine
