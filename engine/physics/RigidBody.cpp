/*
 * Holds a body's settings and its link to the simulated Bullet body. Setters store values in
 * fields, and Changed reports to the BulletWorld if a record exists, so settings can be made
 * before the body is in a world. Motion calls ask Live for the record: with one they act on the
 * btRigidBody, without one many fall back on the stored velocities or the Transform. OnEnable
 * obtains the record and OnDisable gives it back. The registration at the end routes data
 * properties through the same setters.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() {
  world_ = PhysicsWorld::Current();
  if (world_) record_ = world_->bullet().AddBody(this);
}

// The velocities have to be read before RemoveBody gives up the record. If the Bullet body was not
// built yet, the fields already hold what was set. Clearing record_ sends later calls down the
// path for a body without a world.
void RigidBody::OnDisable() {
  if (world_ && record_) {
    // Keep the motion for when the body comes back.
    if (record_->rb) {
      velocity_ = FromBt(record_->rb->getLinearVelocity());
      angularVelocity_ = FromBt(record_->rb->getAngularVelocity());
    }
    world_->bullet().RemoveBody(record_);
  }
  record_ = nullptr;
}

void RigidBody::OnDestroy() {
  record_ = nullptr;
  world_ = nullptr;
}

// world_ needs no check of its own: OnEnable sets record_ only when there is a world. A null
// result tells callers to treat the body as not simulated.
BodyRecord* RigidBody::Live() const {
  if (!record_) return nullptr;
  return world_->bullet().Live(record_) ? record_ : nullptr;
}

void RigidBody::Changed() {
  if (record_) world_->bullet().BodyChanged(record_);
}

void RigidBody::SetMass(float kg) {
  // The floor keeps mass_ above zero, since AddForce divides by it: SetMass(0) stores 1e-7 kg.
  mass_ = std::max(kg, 1e-7f);
  Changed();
}
void RigidBody::SetDrag(float d) {
  drag_ = std::max(d, 0.0f);
  Changed();
}
void RigidBody::SetAngularDrag(float d) {
  angularDrag_ = std::max(d, 0.0f);
  Changed();
}
void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  Changed();
}
void RigidBody::SetKinematic(bool on) {
  // Setting the same value again returns early, so the world is not told of a change that did not
  // happen.
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  Changed();
}
void RigidBody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  detection_ = m;
  Changed();
}
void RigidBody::SetConstraints(RigidbodyConstraints freeze) {
  constraints_ = freeze;
  Changed();
}
void RigidBody::SetMaxAngularVelocity(float radPerSecond) { maxAngularVelocity_ = std::max(radPerSecond, 0.0f); }

// The live body is asked first because the simulation changes its velocity there; velocity_
// answers while there is none.
Vector3 RigidBody::velocity() const {
  if (BodyRecord* r = Live()) return FromBt(r->rb->getLinearVelocity());
  return velocity_;
}

void RigidBody::SetVelocity(const Vector3& v) {
  // A NaN or infinite vector is dropped before anything is stored, so it reaches neither the field
  // nor the solver.
  if (!math::IsFinite(v)) return;
  velocity_ = v;
  if (BodyRecord* r = Live()) {
    // For a kinematic body the value stays in velocity_ and is not handed to Bullet.
    if (isKinematic_) return;
    r->rb->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so it is woken for the new velocity to take effect.
    r->rb->activate(true);
  }
}

Vector3 RigidBody::angularVelocity() const {
  if (BodyRecord* r = Live()) return FromBt(r->rb->getAngularVelocity());
  return angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vector3& w) {
  if (!math::IsFinite(w)) return;
  angularVelocity_ = w;
  if (BodyRecord* r = Live()) {
    if (isKinematic_) return;
    r->rb->setAngularVelocity(ToBt(w));
    r->rb->activate(true);
  }
}

// Both paths compute v + w x r, with r the offset from the centre of mass in world axes; despite
// its name, Bullet's call expects that offset, not a point in the body's frame. A spin of (0, 0,
// 2) and an offset of (3, 0, 0) add (0, 6, 0).
Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
  if (BodyRecord* r = Live())
    return FromBt(r->rb->getVelocityInLocalPoint(ToBt(worldPoint) - r->rb->getCenterOfMassPosition()));
  return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

Vector3 RigidBody::centerOfMass() const {
  if (BodyRecord* r = Live()) return r->com;
  // The centre derived from the colliders comes only from the live record, so without one the
  // answer is the custom centre or the object's origin.
  return customCenterOfMass_ ? centerOfMass_ : Vector3(0);
}

void RigidBody::SetCenterOfMass(const Vector3& local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  Changed();
}

void RigidBody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  Changed();
}

Vector3 RigidBody::worldCenterOfMass() const {
  if (BodyRecord* r = Live()) return FromBt(r->rb->getCenterOfMassPosition());
  return transform()->position() + transform()->rotation() * centerOfMass();
}

// Bullet places a body by its centre of mass, so the object's own pose is obtained through
// BodyPose.
Vector3 RigidBody::position() const {
  if (BodyRecord* r = Live()) {
    Vector3 p;
    Quaternion q;
    world_->bullet().BodyPose(*r, p, q);
    return p;
  }
  return transform()->position();
}

Quaternion RigidBody::rotation() const {
  if (BodyRecord* r = Live()) {
    Vector3 p;
    Quaternion q;
    world_->bullet().BodyPose(*r, p, q);
    return q;
  }
  return transform()->rotation();
}

void RigidBody::SetPosition(const Vector3& p) {
  if (!math::IsFinite(p)) return;
  // Teleport takes a whole pose, so the current rotation is passed along to keep it; SetRotation
  // does the same with the position.
  if (BodyRecord* r = Live()) world_->bullet().Teleport(r, p, rotation());
  else transform()->SetPosition(p);
}

void RigidBody::SetRotation(const Quaternion& q) {
  if (!math::IsFinite(q)) return;
  if (BodyRecord* r = Live()) world_->bullet().Teleport(r, position(), glm::normalize(q));
  else transform()->SetRotation(q);
}

void RigidBody::MovePosition(const Vector3& p) {
  if (!math::IsFinite(p)) return;
  // This tests record_ and not Live because the target is only noted for the next step, which
  // needs no Bullet body now. A second call before that step replaces the first target. Without a
  // record the Transform moves at once.
  if (!record_) {
    transform()->SetPosition(p);
    return;
  }
  record_->hasMovePosition = true;
  record_->movePosition = p;
}

void RigidBody::MoveRotation(const Quaternion& q) {
  if (!math::IsFinite(q)) return;
  if (!record_) {
    transform()->SetRotation(q);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = glm::normalize(q);
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  if (!math::IsFinite(force)) return;
  BodyRecord* r = Live();
  // Force and Acceleration act over a step, so without a live body they are dropped. An impulse of
  // 10 N*s on a 2 kg body adds 5 m/s to velocity_.
  if (!r) {
    // Not simulated yet: what acts at once still counts.
    if (mode == ForceMode::Impulse) velocity_ += force / mass_;
    else if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  if (isKinematic_) return;
  btRigidBody& rb = *r->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    // Multiplying by the mass cancels Bullet's division by it: 3 m/s^2 on 2 kg is applied as 6 N.
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    // Setting the velocity directly bypasses Bullet's linear factor, so it is applied by hand; an
    // axis with factor 0 gains no speed.
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor()); break;
  }
  rb.activate(true);
}

void RigidBody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  // The body's current rotation turns the local vector into world axes: (0, 0, 1) on a body turned
  // 90 degrees about Y pushes along (1, 0, 0).
  AddForce(rotation() * localForce, mode);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!math::IsFinite(torque)) return;
  BodyRecord* r = Live();
  // Unlike AddForce, nothing is kept for later when there is no live body, not even an impulse.
  if (!r || isKinematic_) return;
  btRigidBody& rb = *r->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
    // For example, 10 rad/s^2 with a fixed step of 0.02 s adds 0.2 rad/s right away.
    case ForceMode::Acceleration:
      // Inertia ignored: the spin changes by torque * dt, as acceleration does for velocity.
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque * Time::fixedDeltaTime()) * rb.getAngularFactor());
      break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor()); break;
  }
  rb.activate(true);
}

void RigidBody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (!math::IsFinite(force) || !math::IsFinite(worldPoint)) return;
  BodyRecord* r = Live();
  // Without a live body only the push through the centre is handled, by AddForce; the turning part
  // is lost.
  if (!r) {
    AddForce(force, mode);
    return;
  }
  if (isKinematic_) return;
  btRigidBody& rb = *r->rb;
  // Bullet wants the offset from the centre of mass in world axes, and derives the torque as arm x
  // force: an arm of (0, 1, 0) and a force of (5, 0, 0) give (0, 0, -5).
  btVector3 arm = ToBt(worldPoint) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: rb.applyForce(ToBt(force * mass_), arm); break;
    case ForceMode::Impulse: rb.applyImpulse(ToBt(force), arm); break;
    // Scaled by the mass into an impulse, so the centre's speed changes by exactly `force` on free
    // axes, while the spin still depends on the inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(ToBt(force * mass_), arm); break;
  }
  rb.activate(true);
}

void RigidBody::AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  Vector3 com = worldCenterOfMass();
  float distance = glm::length(com - centre);
  if (radius > 0 && distance > radius) return;
  // With force 100 and radius 10, a centre of mass 4 m away gets 100 * (1 - 0.4) = 60. The
  // distance is to the real centre; the lowered one below affects only the direction.
  float strength = radius > 0 ? force * (1 - distance / radius) : force;
  // A body 2 m to the side at equal height, with a modifier of 2, gives (2, 2, 0): a push 45
  // degrees upwards.
  Vector3 dir = com - (centre - Vector3(0, upwardsModifier, 0));
  float len = glm::length(dir);
  // When the two points coincide there is no direction to normalize, so the push goes straight up
  // and a division by zero is avoided.
  dir = len > 1e-6f ? dir / len : Vector3(0, 1, 0);
  AddForce(dir * strength, mode);
}

void RigidBody::Sleep() {
  if (BodyRecord* r = Live()) {
    if (isKinematic_) return;
    // Both velocities are cleared before the state changes, so a body woken later starts from rest
    // and does not resume its old motion.
    r->rb->setLinearVelocity(btVector3(0, 0, 0));
    r->rb->setAngularVelocity(btVector3(0, 0, 0));
    r->rb->setActivationState(ISLAND_SLEEPING);
  }
}

void RigidBody::WakeUp() {
  if (BodyRecord* r = Live()) r->rb->activate(true);
}

bool RigidBody::IsSleeping() const {
  BodyRecord* r = Live();
  // A body that is not live counts as awake.
  return r && r->rb->getActivationState() == ISLAND_SLEEPING;
}

SERPENT_REGISTER(RigidBody) {
  RegisterEnum<RigidbodyInterpolation>({{"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2}});
  RegisterEnum<CollisionDetectionMode>({{"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2}});
  // These numbers repeat the bits of the enum in the header and must change with it:
  // FreezePosition is 2 + 4 + 8 = 14, FreezeRotation 16 + 32 + 64 = 112, FreezeAll their sum, 126.
  RegisterEnum<RigidbodyConstraints>({{"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
      {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32}, {"FreezeRotationZ", 64},
      {"FreezePosition", 14}, {"FreezeRotation", 112}, {"FreezeAll", 126}});
  // Going through the setters applies their limits to loaded values too, such as the lowest mass.
  type.Property<float>("mass", [](RigidBody& b, const float& v) { b.SetMass(v); });
  type.Property<float>("drag", [](RigidBody& b, const float& v) { b.SetDrag(v); });
  type.Property<float>("angularDrag", [](RigidBody& b, const float& v) { b.SetAngularDrag(v); });
  type.Property<bool>("useGravity", [](RigidBody& b, const bool& v) { b.SetUseGravity(v); });
  type.Property<bool>("isKinematic", [](RigidBody& b, const bool& v) { b.SetKinematic(v); });
  type.Property<RigidbodyInterpolation>("interpolation",
                                        [](RigidBody& b, const RigidbodyInterpolation& v) { b.SetInterpolation(v); });
  type.Property<CollisionDetectionMode>("collisionDetectionMode",
                                        [](RigidBody& b, const CollisionDetectionMode& v) { b.SetCollisionDetectionMode(v); });
  // A list of flags, e.g. ["FreezeRotationX", "FreezeRotationZ"].
  type.Property<std::vector<RigidbodyConstraints>>("constraints", [](RigidBody& b, const std::vector<RigidbodyConstraints>& v) {
    // The flags are merged into one set: the example above gives 16 | 64 = 80. An empty list gives
    // None, which lifts all constraints.
    RigidbodyConstraints all = RigidbodyConstraints::None;
    for (auto c : v) all = all | c;
    b.SetConstraints(all);
  });
  type.Property<float>("maxAngularVelocity", [](RigidBody& b, const float& v) { b.SetMaxAngularVelocity(v); });
  // Giving this property marks the centre as custom, even when its value is zero, so it is no
  // longer derived from the colliders.
  type.Property<Vector3>("centerOfMass", [](RigidBody& b, const Vector3& v) { b.SetCenterOfMass(v); });
}

}  // namespace engine
