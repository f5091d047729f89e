/*
 * Turns a trigger contact into a fall and runs what follows. OnTriggerEnter picks the zone and
 * prepares the sideways push; Hit, reached through the zone or directly, switches the joints to
 * ragdoll, launches them and may start the wake-up routine. Meanwhile FixedUpdate watches for a
 * fall out of the world. Whether the character is down is stored only in the JointsManager, so
 * standing up makes it hittable again without any reset here.
 */
#include "game/world/RagdollCharacter.h"

#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/world/HitPoint.h"
#include "game/world/JointsManager.h"

engine::Event<const RagdollCharacter*, RagdollCharacter::Moment, float> RagdollCharacter::Happened;

const char* RagdollCharacter::MomentName(Moment m) {
  switch (m) {
    case Moment::KnockedDown: return "knockedDown";
    case Moment::StoodUp: return "stoodUp";
    case Moment::StaysDown: return "staysDown";
    case Moment::FellOff: return "fellOff";
  }
  return "?";
}

void RagdollCharacter::Start() {
  standingHeight_ = transform()->position().y;
  for (const auto& p : m_points)
    if (p) p->m_hitableOwner = this;
}

bool RagdollCharacter::IsDead() { return jointsManager && jointsManager->isRagdoll(); }

void RagdollCharacter::Hit(engine::Behaviour*, const engine::Vector3& velocity) {
  JointsManager* joints = jointsManager.Get();
  if (!joints || joints->isRagdoll()) return;
  char speed[32];
  std::snprintf(speed, sizeof speed, "%.1f", glm::length(velocity));
  engine::Log::Info(name() + " knocked down at " + speed + " m/s");
  // Ragdoll first: while animated the parts are kinematic and would not fly with the velocity
  // given below.
  joints->JointsSetState(JointsManager::ERagdollState::Ragdolled);
  const float ground = glm::length(engine::Vector3(velocity.x, 0, velocity.z));
  // With shares of 0.8, 0.2 and 0.3, a level strike at 10 m/s gives 8 m/s onwards, 2 m/s up and 3
  // m/s along away_. A hit from code finds away_ zero and gets no sideways push.
  joints->ApplyVelocity(velocity * hitVelocityScale + engine::Vector3(0, hitLift * ground, 0) + away_ * (hitSideways * ground));
  Happened.Raise(this, Moment::KnockedDown, glm::length(velocity));
  if (wakeUpDelay > 0) {
    // Any earlier wait is dropped, so only one routine can stand the character up.
    StopRoutine(wakeUp_);
    wakeUp_ = StartRoutine(IEWakeUp(wakeUpDelay));
  }
}

engine::Routine RagdollCharacter::IEWakeUp(float delay) {
  co_await engine::WaitSeconds(delay);
  // One still flying, tumbling or sliding gets up once it has come to rest, so it does not pop
  // up in mid-air or mid-slide; one falling off the world is taken away on the way down.
  while (RagdollSpeed() > kSettledSpeed) co_await engine::NextPhysicsStep();
  // Looked up after the waits, since the joints may be gone by then.
  JointsManager* joints = jointsManager.Get();
  if (!joints) co_return;
  // One that came to rest off the road (on a prop, over water, on the snake) stays down.
  if (!joints->HasGroundBelow()) {
    engine::Log::Info(name() + " stays down: no ground below");
    Happened.Raise(this, Moment::StaysDown, 0);
    co_return;
  }
  joints->WakeUp();
  // WakeUp may leave it ragdolled, so the state is checked before standing up is announced.
  if (!joints->isRagdoll()) Happened.Raise(this, Moment::StoodUp, 0);
}

float RagdollCharacter::RagdollSpeed() const {
  JointsManager* joints = jointsManager.Get();
  // Without a live first part the speed counts as 0, which lets the wait in IEWakeUp end.
  if (!joints || joints->RBJoints.empty() || !joints->RBJoints.front()) return 0;
  return glm::length(joints->RBJoints.front()->velocity());
}

void RagdollCharacter::FixedUpdate() {
  JointsManager* joints = jointsManager.Get();
  if (!joints || !joints->isRagdoll() || joints->RBJoints.empty() || !joints->RBJoints.front()) return;
  // One that stood at y = 1 with a fallDepth of 30 is removed below -29.
  if (joints->RBJoints.front()->position().y < standingHeight_ - fallDepth) {
    // Raised before the destruction, so listeners still receive a live character.
    Happened.Raise(this, Moment::FellOff, 0);
    engine::Destroy(gameObject());
  }
}

HitPoint* RagdollCharacter::NearestPoint(const engine::Vector3& point) const {
  HitPoint* best = nullptr;
  // Starting from infinity, the first live zone is always taken; on equal distances the earlier
  // one stays.
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& p : m_points) {
    HitPoint* zone = p.Get();
    if (!zone || !zone->isActiveAndEnabled()) continue;
    float d = glm::length(zone->transform()->position() - point);
    if (d < bestDistance) {
      bestDistance = d;
      best = zone;
    }
  }
  return best;
}

void RagdollCharacter::OnTriggerEnter(engine::Collider* other) {
  engine::RigidBody* body = other ? other->attachedRigidbody() : nullptr;
  if (!body || IsDead()) return;
  // Its own limbs and anything of the same character never count as a strike.
  if (body->transform()->IsChildOf(transform())) return;
  engine::Vector3 velocity = body->velocity();
  if (glm::length(velocity) < minHitSpeed) return;
  HitPoint* zone = NearestPoint(other->transform()->position());
  // Hit has no parameter for the sideways direction, so it travels in away_. The zone must
  // therefore deliver the hit before OnHit returns, as the field is cleared below.
  away_ = Away(body->position(), velocity);
  if (!zone) {
    Hit(nullptr, velocity);
  } else {
    zone->PreHit();
    zone->OnHit(velocity);
  }
  // Cleared so that a later hit from code is not pushed aside by this strike.
  away_ = engine::Vector3(0);
}

engine::Vector3 RagdollCharacter::Away(const engine::Vector3& strikerPosition, const engine::Vector3& velocity) const {
  engine::Vector3 along(velocity.x, 0, velocity.z);
  // A purely vertical strike has no ground path, and its zero vector must not be normalised.
  if (glm::length(along) < 1e-3f) return engine::Vector3(0);
  along = glm::normalize(along);
  engine::Vector3 offset = transform()->position() - strikerPosition;
  offset.y = 0;
  // Removes the part of the offset lying along the path: moving along +x with an offset of (2, 0,
  // 1), the side is (0, 0, 1).
  engine::Vector3 side = offset - along * glm::dot(offset, along);
  // Struck dead centre: always to the same side.
  if (glm::length(side) < 0.05f) return engine::Vector3(-along.z, 0, along.x);
  return glm::normalize(side);
}

SERPENT_REGISTER(RagdollCharacter) {
  type.Base("Pawn");
  type.Field("jointsManager", &RagdollCharacter::jointsManager);
  type.Field("m_points", &RagdollCharacter::m_points);
  type.Field("minHitSpeed", &RagdollCharacter::minHitSpeed);
  type.Field("hitVelocityScale", &RagdollCharacter::hitVelocityScale);
  type.Field("hitLift", &RagdollCharacter::hitLift);
  type.Field("hitSideways", &RagdollCharacter::hitSideways);
  type.Field("wakeUpDelay", &RagdollCharacter::wakeUpDelay);
  type.Field("fallDepth", &RagdollCharacter::fallDepth);
}
