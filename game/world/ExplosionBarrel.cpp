/*
 * Spreads one hit into delayed hits on the pawns around the barrel. A blow or a trigger contact
 * ends in Hit, which marks the barrel dead, hides it, spawns the effect and then measures the live
 * pawns against the radius. Each pawn in reach gets its own routine, started on the barrel, whose
 * object stays in the scene while the routines wait.
 */
#include "game/world/ExplosionBarrel.h"

#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/snake/S_Fragment.h"

using engine::Vector3;

void ExplosionBarrel::Hit(engine::Behaviour*, const Vector3&) {
  // Two neighbours can both schedule a hit on this barrel before either lands; the second finds it
  // dead and must not explode it again.
  if (isDead) return;
  Die();
  ExplosionFX();
  MakeExplosionDamage();
}

bool ExplosionBarrel::IsDead() { return isDead; }

void ExplosionBarrel::Die() {
  isDead = true;
  if (auto* look = GetComponent<engine::MeshRenderer>()) look->SetEnabled(false);
}

void ExplosionBarrel::ExplosionFX() {
  // Without a prefab only the effect is missing; the damage still follows.
  if (explosionPrefab)
    engine::Instantiate(explosionPrefab, transform()->position() + Vector3(0, 1, 0), engine::Quaternion(1, 0, 0, 0));
}

void ExplosionBarrel::MakeExplosionDamage() {
  for (Pawn* pawn : engine::FindObjectsOfType<Pawn>()) {
    // The barrel lies at distance 0 from itself and would pass the radius test, so it is left out
    // by pointer.
    if (pawn == this || pawn->IsDead()) continue;
    ExplosionData data;
    if (CalculateVelocityOverDistance(pawn->transform()->position(), data))
      StartRoutine(IEExplodeByDelayWithDistance(pawn, data));
  }
}

bool ExplosionBarrel::CalculateVelocityOverDistance(const Vector3& target, ExplosionData& data) const {
  data = ExplosionData{};
  const Vector3 d = target - transform()->position();
  // Squared lengths are compared, so the root is taken only for targets in reach; one exactly at
  // the radius still counts.
  if (glm::dot(d, d) > explosionRadius * explosionRadius) return false;
  const float distance = glm::length(d);
  data.explosionNormalized = 1 - distance / explosionRadius;
  // With a radius of 10 m, a target 2.5 m away gets a normalized value of 0.75 and a delay of 0.05
  // s.
  data.explodeDelay = (1 - data.explosionNormalized) * 0.2f;
  const float reach = (1 - data.explosionNormalized) * explosionRadius;
  const float speed = power * 3 * 0.25f * 3.1415927f * reach * reach * reach;
  // A target at the barrel's exact position has no direction; it gets zero velocity but is still
  // hit.
  data.explosionVelocity = distance > 0 ? d / distance * speed : Vector3(0);
  return true;
}

// Both parameters are held by value, because the routine resumes after the loop that made them has
// ended.
engine::Routine ExplosionBarrel::IEExplodeByDelayWithDistance(engine::Ref<Pawn> hit, ExplosionData data) {
  co_await engine::WaitSeconds(data.explodeDelay);
  // Hit whether or not it died meanwhile; only a destroyed target is skipped.
  if (Pawn* target = hit.Get()) target->Hit(nullptr, data.explosionVelocity);
}

bool ExplosionBarrel::CanSetOff(const engine::Collider* other) {
  // Another trigger (a food item, a hazard's volume) only overlaps; it cannot strike.
  if (!other || other->isTrigger()) return false;
  engine::RigidBody* body = other->attachedRigidbody();
  if (!body) return false;
  // Snake segments strike even when they are held still; any other body must be moving freely
  // (fragments, thrown pieces), as a kinematic one is placed or carried, never thrown.
  return body->gameObject()->GetComponent<S_Fragment>() || !body->isKinematic();
}

void ExplosionBarrel::OnTriggerEnter(engine::Collider* other) {
  if (isDead || !CanSetOff(other)) return;
  // The body needs no null check here, since CanSetOff has already refused colliders without one.
  Hit(nullptr, other->attachedRigidbody()->velocity());
}

SERPENT_REGISTER(ExplosionBarrel) {
  type.Base("Pawn");
  type.Field("explosionPrefab", &ExplosionBarrel::explosionPrefab);
  type.Field("explosionRadius", &ExplosionBarrel::explosionRadius);
  type.Field("power", &ExplosionBarrel::power);
  type.Field("isDead", &ExplosionBarrel::isDead);
}
