// A ragdoll joint: a ball-and-socket between this object's RigidBody and `connectedBody` whose
// turn is limited about three axes of the joint frame: twist about `axis` (between
// `lowTwistLimit` and `highTwistLimit`), swing about `swingAxis` (±`swing1Limit`) and swing about
// the axis across both (±`swing2Limit`). Anchor and axes are in this object's local space; the
// angles count from the relative pose the two bodies had when they were connected. Angles in
// degrees; keep swings below 80 so the frame never reaches its gimbal. `friction` is a torque
// (N*m) that every axis resists motion with, so limbs settle instead of swinging on forever.
// The two bodies never collide with each other.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
struct CharacterJointRecord;

class CharacterJoint : public Component {
 public:
  ~CharacterJoint() override;

  RigidBody* connectedBody() const { return connectedBody_.Get(); }
  // Data names the connected body here (taken at Awake); code calls SetConnectedBody.
  Ref<RigidBody> connectedBody_;
  // Takes the relative pose of the two bodies now as the rest pose.
  void SetConnectedBody(RigidBody* body);

  Vector3 anchor{0, 0, 0};     // local, metres
  Vector3 axis{1, 0, 0};       // twist axis, local
  Vector3 swingAxis{0, 1, 0};  // local; made square to `axis`
  float lowTwistLimit = -20;   // degrees
  float highTwistLimit = 70;
  float swing1Limit = 40;
  float swing2Limit = 40;
  float friction = 0;  // N*m

  // Call after changing a setting above on a joint that is already in the world.
  void Changed();

  const Quaternion& restRelativeRotation() const { return restRelative_; }
  // The connected body's anchor, in its local space, derived at connection.
  const Vector3& connectedAnchor() const { return connectedAnchor_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class BulletWorld;
  void Connect();

  Vector3 connectedAnchor_{0, 0, 0};
  Quaternion restRelative_{1, 0, 0, 0};
  bool connected_ = false;
  uint64_t version_ = 1;
  PhysicsWorld* world_ = nullptr;
  CharacterJointRecord* record_ = nullptr;
};

}  // namespace engine
