// A hinge between this object's RigidBody and `connectedBody` (or a fixed point in the world
// when there is none): the bodies share the anchor point and turn relative to each other only
// about `axis`. Anchor and axis are in this object's local space; the connected anchor in the
// connected body's local space (world space without one). Both anchors scale with their
// object's lossy scale. The angle counts from the relative pose the bodies had when they were
// connected. Angles in degrees.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
struct JointRecord;

struct JointLimits {
  float min = 0;         // degrees
  float max = 0;         // degrees
  float bounciness = 0;  // 0..1, how much a limit hit bounces back
};

struct JointSpring {
  float spring = 0;          // N*m per radian away from the target
  float damper = 0;          // N*m per radian per second
  float targetPosition = 0;  // degrees
};

class HingeJoint : public Component {
 public:
  ~HingeJoint() override;

  RigidBody* connectedBody() const { return connectedBody_.Get(); }
  // Connecting takes the relative pose of the two bodies now as the rest pose (angle 0) and,
  // while autoConfigureConnectedAnchor is on, derives the connected anchor from the poses.
  void SetConnectedBody(RigidBody* body);

  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& local);
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  // Setting it by hand turns autoConfigureConnectedAnchor off.
  void SetConnectedAnchor(const Vector3& p);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& local);

  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  const JointLimits& limits() const { return limits_; }
  void SetLimits(const JointLimits& l);
  bool useSpring() const { return useSpring_; }
  void SetUseSpring(bool on);
  const JointSpring& spring() const { return spring_; }
  void SetSpring(const JointSpring& s);

  // The joint breaks (and is destroyed) when the force (N) or torque (N*m) it must apply to
  // hold exceeds these. Infinite by default.
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float n);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float nm);

  // Kept for data written for solvers that pre-process joints; Bullet's solver has no such pass.
  bool enablePreprocessing() const { return enablePreprocessing_; }
  void SetEnablePreprocessing(bool on) { enablePreprocessing_ = on; }
  // Whether the two connected bodies collide with each other (off by default).
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  // The current angle about the axis, degrees (0 while not simulated).
  float angle() const;

  // Raised with the force that broke the joint, just before it is destroyed.
  Event<float> onJointBreak;

  // The rest rotation of this body relative to the connected one (or to the world), taken when
  // connected; and a counter of setting changes.
  const Quaternion& restRelativeRotation() const { return restRelative_; }
  uint64_t settingsVersion() const { return version_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class BulletWorld;
  void Connect();  // takes the rest pose (and the auto anchor) from the transforms now
  void Changed();

  Ref<RigidBody> connectedBody_;
  Vector3 anchor_{0, 0, 0};
  Vector3 connectedAnchor_{0, 0, 0};
  bool autoConfigure_ = true;
  Vector3 axis_{1, 0, 0};
  bool useLimits_ = false;
  JointLimits limits_;
  bool useSpring_ = false;
  JointSpring spring_;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enablePreprocessing_ = true;
  bool enableCollision_ = false;
  Quaternion restRelative_{1, 0, 0, 0};
  bool connected_ = false;
  uint64_t version_ = 1;
  PhysicsWorld* world_ = nullptr;
  JointRecord* record_ = nullptr;
};

}  // namespace engine
