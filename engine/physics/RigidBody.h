// A rigid body: the colliders on its object and on children without a body of their own move
// with it as one compound shape. Dynamic bodies are simulated and write their pose back to the
// Transform after each physics step; setting the Transform of any body moves it there at the next
// step (a jump); MovePosition / MoveRotation move it there as a motion.
// Units: kg, metres, seconds, radians for angular quantities; vectors in world space unless a
// name says relative (the body's local axes).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
  Force,           // N, over the step: dv = F * dt / m
  Acceleration,    // m/s^2, over the step, mass ignored: dv = a * dt
  Impulse,         // N*s, at once: dv = J / m
  VelocityChange,  // m/s, at once, mass ignored: dv = v
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Continuous detection sweeps the body between steps so that a small fast body cannot pass
// through a thin wall; Bullet sweeps against everything, so both continuous modes behave alike.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic };

// Freezes world axes of motion; combine with |.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

class RigidBody : public Component {
 public:
  ~RigidBody() override;

  float mass() const { return mass_; }  // kg
  void SetMass(float kg);
  // Linear drag, 1/s: each step removes about drag * dt of the velocity.
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }  // 1/s, as drag
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints freeze);
  // Angular speed cap, rad/s.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radPerSecond);

  Vector3 velocity() const;  // m/s
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s
  void SetAngularVelocity(const Vector3& w);
  // Velocity of the body's material at a world point, m/s.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // Centre of mass in the object's local frame (metres, scale not applied). By default the
  // volume-weighted centre of the body's colliders; setting it fixes it until reset.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  // The body's pose in the physics world. Setting it teleports the body (and its Transform).
  Vector3 position() const;
  Quaternion rotation() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  // Moves the body at the next physics step, as a motion that pushes what it meets. A kinematic
  // body is driven there; a dynamic body is carried there by a velocity for that step (so its
  // joints and contacts answer) and then goes on with the velocity it had. A turn of more than
  // 40 degrees in one step is made as a jump.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);  // N*m (or per mode)
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // A push away from `centre` that falls linearly from `force` at the centre to zero at
  // `radius` (0: no fall-off, no limit); nothing beyond the radius. The direction is taken from
  // the centre lowered by `upwardsModifier` metres, which lifts what it throws.
  void AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class BulletWorld;
  BodyRecord* Live() const;  // the Bullet side, built on demand; null when not in a world
  void Changed();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 7;
  bool customCenterOfMass_ = false;
  Vector3 centerOfMass_{0, 0, 0};
  // Held while the body is not in a world yet.
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
  PhysicsWorld* world_ = nullptr;
  BodyRecord* record_ = nullptr;
};

}  // namespace engine
