// Walks a character along a route of way points: always to the nearest one not yet reached
// (WayPoint::GetClosestWayPoint among the points below `route`), marking each as it arrives,
// turning towards it and keeping its feet on the ground below (open ground or the track). It
// plays `walkState` while it walks and `idleState` once the route is done; with `loop` the
// route starts over (the point it stands on stays reached, so it turns back). Struck, the
// character falls as a ragdoll (RagdollCharacter) and the walk waits: a character that stands
// up again walks on once its stand-up animation is over.
//
// Speeds: m/s and degrees/s; positions world space.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class JointsManager;
class WayPoint;

class WayPointWalker : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> route;  // its way points are below it; unset: the parent's
  engine::Ref<JointsManager> jointsManager;  // on this object when unset
  float speed = 1.4f;
  float turnSpeed = 360;
  float reachDistance = 0.15f;  // m, horizontally
  bool loop = true;
  std::string walkState = "Walk";
  std::string idleState = "Idle";
  float crossFade = 0.2f;  // s

  // The point it walks to now, or null.
  WayPoint* target() const { return target_.Get(); }
  bool isWalking() const { return walking_; }

 protected:
  void Awake() override;
  void FixedUpdate() override;

 private:
  WayPoint* NextTarget();
  void SetWalking(bool walking);
  const engine::Transform* RouteRoot() const;

  engine::Ref<WayPoint> target_;
  bool walking_ = false;
};
