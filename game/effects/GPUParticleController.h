// On a particle system whose particles mark what they hit: each collision either drops a flat
// decal quad with the particles' material, or has the SurfacePainter stamp the hit surface in the
// particles' colour. In play the marks take the location's colours when `useLocationPalette` is
// set (from the location's wall colour towards the particles' own), the painter is made from
// `painterTemplate` in the current scene when there is none yet (so its paint layers and
// collider copies go with the scene), and decals are bounded: past `decalLimit` the oldest goes.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
class Material;
class ObjectTemplate;
}

class GPUParticleController : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> part;
  std::vector<engine::ParticleCollisionEvent> collisionEvents;  // reused between calls
  bool createDecal = false;
  std::shared_ptr<engine::Material> sharedMaterial;
  engine::Color m_color{1, 1, 1, 1};
  std::shared_ptr<engine::ObjectTemplate> painterTemplate;
  bool useLocationPalette = false;
  float paletteShare = 0.5f;  // 0: the location's colour only, 1: the particles' colour only
  std::shared_ptr<engine::Material> decalMaterial;  // unset: the particles' material
  int decalLimit = 60;
  engine::Color paintColorLow{1, 1, 1, 1};
  engine::Color paintColorHigh{1, 1, 1, 1};

  // Every live decal of every controller, oldest first.
  static std::deque<engine::Ref<engine::SceneObject>> decals;
  static int LiveDecals();

  void OnCustomCollide(engine::SceneObject* other);
  void CreateBloodDecal(const engine::Vector3& point);

 protected:
  void Start() override;
  void OnParticleCollision(engine::SceneObject* other) override;
};
