/*
 * Each physics step either waits for a ragdoll or stand-up, or moves the character a little
 * towards target_. NextTarget picks the point and FixedUpdate marks it reached on arrival. That
 * mark lives on the way point itself, so walkers sharing a route share its progress.
 */
#include "game/world/WayPointWalker.h"

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/level/WayPoint.h"
#include "game/world/JointsManager.h"

using engine::Vector3;

void WayPointWalker::Awake() {
  if (!jointsManager) jointsManager = GetComponent<JointsManager>();
}

// Null when route is unset and the object has no parent; NextTarget's loop reset then covers all
// way points.
const engine::Transform* WayPointWalker::RouteRoot() const {
  if (route) return &route->transform();
  return transform()->parent();
}

WayPoint* WayPointWalker::NextTarget() {
  const engine::Transform* under = RouteRoot();
  WayPoint* next = WayPoint::GetClosestWayPoint(transform(), under);
  if (!next && loop) {
    // Over again; the point it stands on stays reached, so it does not stop at once.
    const WayPoint* last = target_.Get();
    // target_ still holds the point just reached here, because it is overwritten only after the
    // search.
    for (WayPoint* w : WayPoint::allWayPoints)
      if (w != last && (!under || w->transform()->IsChildOf(under))) w->reached = false;
    next = WayPoint::GetClosestWayPoint(transform(), under);
  }
  target_ = next;
  return next;
}

void WayPointWalker::SetWalking(bool walking) {
  // FixedUpdate asks for walking on every moving step; without this check the cross-fade would
  // restart each time.
  if (walking_ == walking) return;
  walking_ = walking;
  JointsManager* joints = jointsManager.Get();
  if (engine::Animator* animator = joints ? joints->m_animator.Get() : GetComponent<engine::Animator>())
    animator->CrossFade(walking ? walkState : idleState, crossFade);
}

void WayPointWalker::FixedUpdate() {
  JointsManager* joints = jointsManager.Get();
  if (joints && joints->isRagdoll()) {
    // Set directly rather than through SetWalking, so no idle fade is started on the fallen body.
    walking_ = false;  // fallen: its animation starts over when it stands up
    return;
  }
  // Getting up: the stand-up plays to its end before the walk goes on.
  if (engine::Animator* animator = joints ? joints->m_animator.Get() : nullptr)
    if (animator->currentStateName() == "WakeUp") return;
  engine::Transform* self = transform();
  WayPoint* goal = target_.Get();
  if (!goal || goal->reached) goal = NextTarget();
  if (!goal) {
    SetWalking(false);
    return;
  }
  Vector3 position = self->position();
  Vector3 to = goal->transform()->position() - position;
  // Height is dropped, so a point above or below the ground can still be reached.
  to.y = 0;
  const float distance = glm::length(to);
  // With reachDistance at zero or more, this return also keeps a zero distance from the division
  // below.
  if (distance <= reachDistance) {
    goal->reached = true;
    // The next point is chosen at once, so the walk animation runs on through intermediate points.
    if (!NextTarget()) SetWalking(false);
    return;
  }
  SetWalking(true);
  const float dt = engine::Time::fixedDeltaTime();
  const Vector3 direction = to / distance;
  // The step is capped at the remaining distance so it cannot overshoot: at 1.4 m/s a 0.02 s step
  // covers 0.028 m.
  position += direction * std::min(distance, speed * dt);
  // Feet on whatever ground is below: the road climbs and falls.
  engine::RaycastHit hit;
  // The ray starts 1 m above the new position and is 2 m long, so it finds ground up to 1 m higher
  // or lower; on a miss the height stays.
  if (engine::Physics::Raycast(position + Vector3(0, 1, 0), Vector3(0, -1, 0), hit, 2, JointsManager::GroundMask()))
    position.y = hit.point.y;
  const engine::Quaternion facing =
      engine::math::RotateTowards(self->rotation(), engine::math::LookRotation(direction), turnSpeed * dt);
  self->SetPositionAndRotation(position, facing);
}

SERPENT_REGISTER(WayPointWalker) {
  type.Field("route", &WayPointWalker::route);
  type.Field("jointsManager", &WayPointWalker::jointsManager);
  type.Field("speed", &WayPointWalker::speed);
  type.Field("turnSpeed", &WayPointWalker::turnSpeed);
  type.Field("reachDistance", &WayPointWalker::reachDistance);
  type.Field("loop", &WayPointWalker::loop);
  type.Field("walkState", &WayPointWalker::walkState);
  type.Field("idleState", &WayPointWalker::idleState);
  type.Field("crossFade", &WayPointWalker::crossFade);
}
