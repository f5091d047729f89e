// Lets particle systems collide with the physics world: the renderer's particle collision asks
// for ray casts, answered here by the scene query (triggers never count).
#pragma once

#include "engine/render/ParticleCollisionWorld.h"

namespace engine {

class PhysicsParticleWorld final : public ParticleCollisionWorld {
 public:
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
               ParticleRayHit& hit) override;
};

}  // namespace engine
