// On a particle system whose particles mark what they hit: each collision either drops a flat
// decal quad with the particles' material, or has the SurfacePainter stamp the hit surface in the
// particles' colour.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
class Material;
}

class GPUParticleController : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> part;
  std::vector<engine::ParticleCollisionEvent> collisionEvents;  // reused between calls
  bool createDecal = false;
  std::shared_ptr<engine::Material> sharedMaterial;
  engine::Color m_color{1, 1, 1, 1};

  void OnCustomCollide(engine::SceneObject* other);
  void CreateBloodDecal(const engine::Vector3& point);

 protected:
  void Start() override;
  void OnParticleCollision(engine::SceneObject* other) override;
};
