// A character standing by the track: the owner of its hit zones. Whatever strikes its own
// trigger fast enough hits the zone nearest to it (the zone plays its sound, shows a headshot
// on the head, counts the hit) and the zone passes the hit here: the character falls as a
// ragdoll and flies on with part of the striker's velocity. A fallen character is dead to
// further hits; with `wakeUpDelay` above zero it stands up again after that many seconds, once
// it has landed, on open ground or on the track below it (where there is none it stays down, and
// one still falling after twice the delay has left the world and does not try). One
// that has fallen off the world (`fallDepth` below where it stood) is destroyed, so it does not
// tumble on through space for the rest of the level.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/world/Pawn.h"

class HitPoint;
class JointsManager;

class RagdollCharacter : public Pawn {
 public:
  engine::Ref<JointsManager> jointsManager;
  std::vector<engine::Ref<HitPoint>> m_points;
  float minHitSpeed = 2;         // m/s: slower bodies only brush past
  float hitVelocityScale = 0.8f;  // share of the striker's velocity the ragdoll takes
  float wakeUpDelay = 0;         // s; 0: it stays down
  float fallDepth = 30;          // m below its standing height

  void Hit(engine::Behaviour* whoHit, const engine::Vector3& velocity) override;
  bool IsDead() override;
  // The live zone nearest to `point` (world), or none.
  HitPoint* NearestPoint(const engine::Vector3& point) const;

 protected:
  void Start() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void FixedUpdate() override;

 private:
  // Below this speed of its first part (m/s) a fallen character counts as landed.
  static constexpr float kSettledSpeed = 1.5f;
  engine::Routine IEWakeUp(float delay);
  float RagdollSpeed() const;
  engine::RoutineHandle wakeUp_;
  float standingHeight_ = 0;  // world y of the root at start
};
