/*
 * Turns a struck zone into sound, counters, a headshot message and a call to the zone's owner.
 * Awake gives the zone a collider and layer and enters it in the static lists, which OnDestroy
 * clears again. PreHit counts an announced hit and OnHit carries one out; neither calls the other.
 */
#include "game/world/HitPoint.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"

std::vector<engine::Ref<HitPoint>> HitPoint::allhitPoints;
std::vector<engine::Ref<HitPoint>> HitPoint::customHitPoints;

const char* HitPoint::KindName(EHitPointType type) {
  switch (type) {
    case EHitPointType::Head: return "Head";
    case EHitPointType::Tors: return "Tors";
    case EHitPointType::Legs: return "Legs";
    case EHitPointType::Custom: return "Custom";
  }
  return "Unknown";
}

const std::string& HitPoint::name() const {
  // The text is rebuilt at each call but kept in a member, because a reference is returned; the
  // next call overwrites it.
  name_ = std::string(KindName(hitPointType)) + (gameObject() ? gameObject()->name() : std::string());
  return name_;
}

void HitPoint::Awake() {
  // A collider assigned beforehand keeps its own radius; pointRadius applies only to one made
  // here.
  if (!m_collider) {
    auto* sphere = gameObject()->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(pointRadius);
    m_collider = sphere;
  }
  int layer = engine::Layers::NameToLayer("HitPoint");
  // A negative index means the layer name is unknown, and the object then keeps its layer.
  if (layer >= 0) gameObject()->SetLayer(layer);
  allhitPoints.push_back(this);
  if (hitPointType == EHitPointType::Custom) customHitPoints.push_back(this);
}

void HitPoint::OnDestroy() {
  // Unset references are swept out along with this zone, so the lists do not gather dead entries.
  auto gone = [this](const engine::Ref<HitPoint>& p) { return !p || p.Get() == this; };
  std::erase_if(allhitPoints, gone);
  std::erase_if(customHitPoints, gone);
}

// A zone without an owner counts as alive.
bool HitPoint::IsPointDead() { return m_hitableOwner && m_hitableOwner->IsDead(); }

void HitPoint::PreHit() {
  if (isArmored) return;
  ++marksCount;
  // Once the owner is dead, the next announced hit switches the collider off.
  if (IsPointDead() && m_collider) m_collider->SetEnabled(false);
}

void HitPoint::OnHit(const engine::Vector3& velocity) {
  engine::Log::Info("Hit point: " + name());
  onHit.Play();
  --hitsCount;
  if (hitPointType == EHitPointType::Head) {
    engine::Log::Info("Load heaadhshot");
    auto message = engine::Resources::Load<engine::ObjectTemplate>("headshot");
    if (message) {
      engine::Camera* camera = engine::Camera::main();
      // The message copies the camera's rotation once, at creation, and does not turn with it
      // afterwards.
      engine::Quaternion facing = camera ? camera->transform()->rotation() : engine::Quaternion(1, 0, 0, 0);
      engine::Instantiate(message, transform()->position() + engine::Vector3(0, 0.8f, 0), facing);
    } else {
      engine::Log::Error("HitPoint: the headshot message template \"headshot\" is missing from the resource folder",
                         gameObject());
    }
  }
  if (IHitable* owner = m_hitableOwner.Get()) {
    // A dead owner is not hit again, though the sound, the countdown and the headshot message have
    // already happened.
    if (!owner->IsDead()) owner->Hit(this, velocity);
  } else {
    engine::Log::Error(name() + " hitable owner is null", gameObject());
  }
  hit = true;
  // Raised last, so listeners see the owner as the hit left it.
  onHitEvent.Invoke();
}

SERPENT_REGISTER(HitPoint) {
  engine::RegisterEnum<HitPoint::EHitPointType>({{"Head", 0}, {"Tors", 1}, {"Legs", 2}, {"Custom", 3}});
  type.Field("hitsCount", &HitPoint::hitsCount);
  type.Field("marksCount", &HitPoint::marksCount);
  type.Field("pointRadius", &HitPoint::pointRadius);
  type.Field("onHit", &HitPoint::onHit);
  type.Field("onHitEvent", &HitPoint::onHitEvent);
  type.Field("hitPointType", &HitPoint::hitPointType);
  type.Field("m_collider", &HitPoint::m_collider);
  type.Field("isArmored", &HitPoint::isArmored);
  type.Method("PreHit", &HitPoint::PreHit);
}
