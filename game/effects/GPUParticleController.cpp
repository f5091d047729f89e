/*
 * Turns particle collisions into marks on the surfaces hit. Start settles the two ends of the mark
 * colour and, when decals are off, makes a painter if none exists. After that each collision
 * fetches its contact events and sends every one either to a new decal quad or to the shared
 * SurfacePainter. The decal queue is static, so all controllers feed the same one, and each
 * applies its own limit when it adds to it.
 */
#include "game/effects/GPUParticleController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "game/effects/SurfacePainter.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LevelPrefabData.h"

std::deque<engine::Ref<engine::SceneObject>> GPUParticleController::decals;

void GPUParticleController::Start() {
  if (!part) part = GetComponent<engine::ParticleSystem>();
  if (auto* r = GetComponent<engine::ParticleSystemRenderer>()) {
    sharedMaterial = r->sharedMaterial();
    if (sharedMaterial) m_color = sharedMaterial->GetColor("_Color");
  }
  // With both ends equal, any blend between them gives the particles' own colour, which is what
  // applies without a palette or a wall material.
  paintColorLow = paintColorHigh = m_color;
  if (useLocationPalette) {
    LevelPrefab* level = LevelPrefab::get.Get();
    const LevelPrefabData* data = level ? level->levelPrefabData.get() : nullptr;
    if (data && data->wallMat) {
      const engine::Color wall = data->wallMat->GetColor("_BaseColor");
      paintColorLow = wall;
      // For one channel with wall 0.2, particles 1.0 and paletteShare 0.5, the high end is 0.6;
      // marks then range over 0.2 to 0.6, and the decal copy below takes the middle, 0.4.
      paintColorHigh = engine::Color::Lerp(wall, m_color, paletteShare);
    }
  }
  if (createDecal) {
    // The decals wear the mark's colour on a copy: the shared material is left as loaded.
    std::shared_ptr<engine::Material> source = decalMaterial ? decalMaterial : sharedMaterial;
    if (source && useLocationPalette) {
      decalMaterial = source->Clone();
      // "_Color" for the particle shader the decals use, "_BaseColor" for a lit one.
      const engine::Color c = engine::Color::Lerp(paintColorLow, paintColorHigh, 0.5f);
      decalMaterial->SetColor("_Color", c);
      decalMaterial->SetColor("_BaseColor", c);
    }
  } else if (!SurfacePainter::get && painterTemplate) {
    // The new painter publishes itself through SurfacePainter::get in its Awake, and
    // OnCustomCollide finds it there, so the returned object is not kept.
    engine::Instantiate(painterTemplate);
  }
}

int GPUParticleController::LiveDecals() {
  int n = 0;
  // References to destroyed decals stay in the queue until they are popped, so its size may exceed
  // the number alive.
  for (auto& d : decals) n += d ? 1 : 0;
  return n;
}

void GPUParticleController::OnParticleCollision(engine::SceneObject* other) { OnCustomCollide(other); }

void GPUParticleController::OnCustomCollide(engine::SceneObject* other) {
  engine::ParticleSystem* system = part.Get();
  if (!system || !other) return;
  // The member vector is refilled on each call, and only its first n entries are read.
  const int n = system->GetCollisionEvents(other, collisionEvents);
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    const engine::ParticleCollisionEvent& e = collisionEvents[static_cast<size_t>(i)];
    if (createDecal) {
      CreateBloodDecal(e.intersection);
      continue;
    }
    SurfacePainter* painter = SurfacePainter::get.Get();
    if (!painter) continue;
    // The painter is shared between controllers, so its colours are set again before every stamp;
    // otherwise a mark could take those of the last controller that painted.
    painter->brushColorLow = paintColorLow;
    painter->brushColorHigh = paintColorHigh;
    // On a floor with normal (0, 1, 0) the ray starts 0.2 above the contact and goes straight down
    // onto it. An object with no MeshRenderer passes null, which RaycastPaint ignores.
    painter->RaycastPaint(e.intersection + engine::Vector3(0, 0.2f, 0), -e.normal,
                          other->GetComponent<engine::MeshRenderer>());
  }
}

void GPUParticleController::CreateBloodDecal(const engine::Vector3& point) {
  // A quad with no collider, lying flat (its face up), sized 0.1 to 1.3.
  engine::SceneObject* decal = engine::CreateObject("Quad");
  decal->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Quad());
  decal->transform().SetPosition(point);
  decal->transform().SetLocalScale(decal->transform().localScale() * (0.1f + engine::Random::value() * 1.2f));
  decal->transform().SetRotation(engine::math::LookRotation(engine::Vector3(0, -1, 0), engine::Vector3(0, 0, 1)));
  auto* r = decal->AddComponent<engine::MeshRenderer>();
  r->SetSharedMaterial(decalMaterial ? decalMaterial : sharedMaterial);
  r->shadowCastingMode = engine::ShadowCastingMode::Off;
  // Bounded: decals of past scenes are gone already; past the limit the oldest go first.
  while (!decals.empty() && !decals.front()) decals.pop_front();
  decals.push_back(decal);
  // At least 1, so the decal just added survives the trim, and a negative limit cannot turn into a
  // huge size_t.
  const size_t limit = static_cast<size_t>(std::max(1, decalLimit));
  // Emptied references behind a live one still count towards the limit; they are popped here with
  // nothing to destroy.
  while (decals.size() > limit) {
    if (engine::SceneObject* old = decals.front().Get()) engine::Destroy(old);
    decals.pop_front();
  }
}

SERPENT_REGISTER(GPUParticleController) {
  type.Field("part", &GPUParticleController::part);
  type.Field("createDecal", &GPUParticleController::createDecal);
  type.Field("painterTemplate", &GPUParticleController::painterTemplate);
  type.Field("useLocationPalette", &GPUParticleController::useLocationPalette);
  type.Field("paletteShare", &GPUParticleController::paletteShare);
  type.Field("decalMaterial", &GPUParticleController::decalMaterial);
  type.Field("decalLimit", &GPUParticleController::decalLimit);
}
