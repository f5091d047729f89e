// An explosive barrel. The first hit blows it up: it vanishes (renderer off, the object stays),
// its explosion effect appears, and every other live pawn within `explosionRadius` is hit after
// a delay that grows with distance (0.2 s at the radius), with a velocity away from the barrel.
// Barrels within reach of each other therefore go off in chains.
//
// What strikes the barrel's trigger volume sets it off too: the snake, a flying fragment, a
// thrown piece. Other triggers (food) and kinematic bodies that are not the snake only pass
// through: food resting on the track beside a barrel must not blow it up before the run.
#pragma once

#include <memory>

#include "engine/core/Routine.h"
#include "game/world/Pawn.h"

namespace engine {
class Collider;
class ObjectTemplate;
}  // namespace engine

class ExplosionBarrel : public Pawn {
 public:
  struct ExplosionData {
    float explodeDelay = 0;                     // s of game time
    engine::Vector3 explosionVelocity{0, 0, 0};  // m/s, world, away from the barrel
    float explosionNormalized = 0;              // 1 at the barrel, 0 at the radius
  };

  std::shared_ptr<engine::ObjectTemplate> explosionPrefab;
  float explosionRadius = 10;  // m
  float power = 15;
  bool isDead = false;

  void Hit(engine::Behaviour* whoHit, const engine::Vector3& velocity) override;
  bool IsDead() override;
  void Die();
  void ExplosionFX();
  void MakeExplosionDamage();
  // False when `target` (world) lies beyond the radius.
  bool CalculateVelocityOverDistance(const engine::Vector3& target, ExplosionData& data) const;
  engine::Routine IEExplodeByDelayWithDistance(engine::Ref<Pawn> hit, ExplosionData data);

  // True when `other`, entering the trigger volume, strikes the barrel.
  static bool CanSetOff(const engine::Collider* other);

  void OnTriggerEnter(engine::Collider* other) override;
};
