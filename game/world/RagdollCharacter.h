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

#include "engine/core/Event.h"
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
  // Shares of the striker's ground speed the ragdoll also takes upwards and sideways, away from
  // the striker's path, so it flies clear of the track rather than landing in front of the
  // snake to be run into again.
  float hitLift = 0;
  float hitSideways = 0;
  float wakeUpDelay = 0;         // s; 0: it stays down
  float fallDepth = 30;          // m below its standing height

  // What befalls a character, for whoever keeps a record of the run: the character, what, and
  // the speed it was struck at (m/s; 0 for the others).
  enum class Moment { KnockedDown, StoodUp, StaysDown, FellOff };
  static const char* MomentName(Moment m);
  static engine::Event<const RagdollCharacter*, Moment, float> Happened;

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
  // Sideways from the striker's path (unit, horizontal; zero when struck by code).
  engine::Vector3 Away(const engine::Vector3& strikerPosition, const engine::Vector3& velocity) const;
  engine::RoutineHandle wakeUp_;
  engine::Vector3 away_{0, 0, 0};  // of the strike being delivered
  float standingHeight_ = 0;  // world y of the root at start
};
