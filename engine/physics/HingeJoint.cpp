/*
 * Keeps a hinge's settings and rest pose on the component and mirrors them into the current
 * physics world while the joint is enabled. The setters store a value and then go through Changed,
 * which counts the change and tells the world if it holds a record of this joint. Connecting reads
 * both transforms once, so the poses at that moment decide which angle counts as zero. record_ is
 * non-null only between a successful OnEnable and the next OnDisable or OnDestroy, and world_ is
 * valid whenever it is set. The end of the file reads the settings from data through the same
 * setters.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/HingeJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

HingeJoint::~HingeJoint() = default;

void HingeJoint::Awake() {
  // Connected before it woke (from data): take the rest pose now.
  if (connectedBody_ && !connected_) Connect();
}

// The world is looked up anew on each enable. Without one record_ stays null, and the setters then
// only store their values.
void HingeJoint::OnEnable() {
  world_ = PhysicsWorld::Current();
  if (world_) record_ = world_->bullet().AddJoint(this);
}

// The rest pose and connected_ are left alone, so a joint enabled again still measures its angle
// from the old zero.
void HingeJoint::OnDisable() {
  if (world_ && record_) world_->bullet().RemoveJoint(record_);
  record_ = nullptr;
}

// Only drops the pointers; leaving the world is done in OnDisable.
void HingeJoint::OnDestroy() {
  record_ = nullptr;
  world_ = nullptr;
}

void HingeJoint::Changed() {
  ++version_;
  if (record_) world_->bullet().JointChanged(record_);
}

// With both bodies turned about the same axis, the other by 30 degrees and this one by 50, the
// rest rotation is 20 degrees. It is normalized because the product of two rotations can drift off
// unit length.
void HingeJoint::Connect() {
  Transform* self = transform();
  Vector3 worldAnchor = self->TransformPoint(anchor_);
  if (RigidBody* other = connectedBody_.Get()) {
    Transform* t = other->transform();
    restRelative_ = glm::normalize(glm::inverse(t->rotation()) * self->rotation());
    if (autoConfigure_) connectedAnchor_ = t->InverseTransformPoint(worldAnchor);
  } else {
    restRelative_ = self->rotation();
    if (autoConfigure_) connectedAnchor_ = worldAnchor;
  }
  connected_ = true;
}

void HingeJoint::SetConnectedBody(RigidBody* body) {
  connectedBody_ = body;
  connected_ = false;
  // Before Awake the transforms may not be final, so only the reference is kept and Awake
  // connects. After it, a null body connects to the world at once.
  if (awakeCalled()) Connect();
  Changed();
}

// Moves the automatic connected anchor along but keeps the rest rotation, so the angle does not
// jump. With this object at the origin, the other at (2, 0, 0), neither turned nor scaled, an
// anchor of (1, 0, 0) gives a connected anchor of (-1, 0, 0).
void HingeJoint::SetAnchor(const Vector3& local) {
  anchor_ = local;
  if (autoConfigure_ && connected_) {
    Vector3 worldAnchor = transform()->TransformPoint(anchor_);
    RigidBody* other = connectedBody_.Get();
    connectedAnchor_ = other ? other->transform()->InverseTransformPoint(worldAnchor) : worldAnchor;
  }
  Changed();
}

void HingeJoint::SetConnectedAnchor(const Vector3& p) {
  connectedAnchor_ = p;
  autoConfigure_ = false;
  Changed();
}

void HingeJoint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  // Setting the same anchor again derives the connected one from the poses as they are now.
  if (on && connected_) SetAnchor(anchor_);
  Changed();
}

void HingeJoint::SetAxis(const Vector3& local) {
  axis_ = local;
  Changed();
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  Changed();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  limits_ = l;
  Changed();
}

void HingeJoint::SetUseSpring(bool on) {
  useSpring_ = on;
  Changed();
}

void HingeJoint::SetSpring(const JointSpring& s) {
  spring_ = s;
  Changed();
}

void HingeJoint::SetBreakForce(float n) {
  breakForce_ = n;
  Changed();
}

void HingeJoint::SetBreakTorque(float nm) {
  breakTorque_ = nm;
  Changed();
}

void HingeJoint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  Changed();
}

float HingeJoint::angle() const { return record_ ? world_->bullet().JointAngle(record_) : 0; }

// Limits and springs in data: {"min": -10, "max": 10, "bounciness": 0} and
// {"spring": 0, "damper": 0, "targetPosition": 0}; left-out keys keep their defaults.
template <>
struct FieldCodec<JointLimits> {
  // Writes only the keys present, straight into out; an unknown key is reported, so a misspelt one
  // does not pass unnoticed.
  static void Read(const DataValue& v, JointLimits& out, LoadContext&) {
    if (!v.isObject()) v.Expected("limits {min, max, bounciness}");
    for (const std::string& k : v.Keys()) {
      if (k == "min") out.min = v[k].AsFloat();
      else if (k == "max") out.max = v[k].AsFloat();
      else if (k == "bounciness") out.bounciness = v[k].AsFloat();
      else v[k].Fail("unknown key \"" + k + "\" in limits (expected min, max, bounciness)");
    }
  }
};
template <>
struct FieldCodec<JointSpring> {
  static void Read(const DataValue& v, JointSpring& out, LoadContext&) {
    if (!v.isObject()) v.Expected("a spring {spring, damper, targetPosition}");
    for (const std::string& k : v.Keys()) {
      if (k == "spring") out.spring = v[k].AsFloat();
      else if (k == "damper") out.damper = v[k].AsFloat();
      else if (k == "targetPosition") out.targetPosition = v[k].AsFloat();
      else v[k].Fail("unknown key \"" + k + "\" in a spring (expected spring, damper, targetPosition)");
    }
  }
};

// The connected body is set by code (the snake's builder links its segments), not by data.
SERPENT_REGISTER(HingeJoint) {
  type.Property<Vector3>("anchor", [](HingeJoint& j, const Vector3& v) { j.SetAnchor(v); });
  type.Property<Vector3>("connectedAnchor", [](HingeJoint& j, const Vector3& v) { j.SetConnectedAnchor(v); });
  type.Property<bool>("autoConfigureConnectedAnchor", [](HingeJoint& j, const bool& v) { j.SetAutoConfigureConnectedAnchor(v); });
  type.Property<Vector3>("axis", [](HingeJoint& j, const Vector3& v) { j.SetAxis(v); });
  type.Property<bool>("useLimits", [](HingeJoint& j, const bool& v) { j.SetUseLimits(v); });
  type.Property<JointLimits>("limits", [](HingeJoint& j, const JointLimits& v) { j.SetLimits(v); });
  type.Property<bool>("useSpring", [](HingeJoint& j, const bool& v) { j.SetUseSpring(v); });
  type.Property<JointSpring>("spring", [](HingeJoint& j, const JointSpring& v) { j.SetSpring(v); });
  type.Property<float>("breakForce", [](HingeJoint& j, const float& v) { j.SetBreakForce(v); });
  type.Property<float>("breakTorque", [](HingeJoint& j, const float& v) { j.SetBreakTorque(v); });
  type.Property<bool>("enablePreprocessing", [](HingeJoint& j, const bool& v) { j.SetEnablePreprocessing(v); });
  type.Property<bool>("enableCollision", [](HingeJoint& j, const bool& v) { j.SetEnableCollision(v); });
}

}  // namespace engine
