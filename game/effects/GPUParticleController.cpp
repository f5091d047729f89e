#include "game/effects/GPUParticleController.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "game/effects/SurfacePainter.h"

void GPUParticleController::Start() {
  if (!part) part = GetComponent<engine::ParticleSystem>();
  if (auto* r = GetComponent<engine::ParticleSystemRenderer>()) {
    sharedMaterial = r->sharedMaterial();
    if (sharedMaterial) m_color = sharedMaterial->GetColor("_Color");
  }
}

void GPUParticleController::OnParticleCollision(engine::SceneObject* other) { OnCustomCollide(other); }

void GPUParticleController::OnCustomCollide(engine::SceneObject* other) {
  engine::ParticleSystem* system = part.Get();
  if (!system || !other) return;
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
    painter->brushColorLow = m_color;
    painter->brushColorHigh = m_color;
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
  r->SetSharedMaterial(sharedMaterial);
  r->shadowCastingMode = engine::ShadowCastingMode::Off;
}

SERPENT_REGISTER(GPUParticleController) {
  type.Field("part", &GPUParticleController::part);
  type.Field("createDecal", &GPUParticleController::createDecal);
}
