// The Bullet side of ragdoll joints: one btGeneric6DofSpring2Constraint per CharacterJoint, its
// linear axes locked and its three angular axes limited (twist, then the two swings). Kept in
// its own file and its own records so the hinge code stays as it is. The cone-twist constraint
// was the other choice; its swing cone jitters when a limb rests on its limit, which a ragdoll
// lying on the ground does all the time.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Softer than the hinges' stops: a ragdoll's limits are hit all the time and a hard stop turns
// each hit into a kick.
constexpr float kStopErp = 0.5f;
constexpr float kStopCfm = 0.0f;
constexpr int kIterations = 20;

// Columns: twist axis, swing axis made square to it, and the axis across both.
btMatrix3x3 JointBasis(const Vector3& twist, const Vector3& swing) {
  Vector3 x = glm::length(twist) > 1e-6f ? glm::normalize(twist) : Vector3(1, 0, 0);
  Vector3 y = swing - x * glm::dot(swing, x);
  if (glm::length(y) < 1e-4f) y = glm::cross(x, std::fabs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
  y = glm::normalize(y);
  Vector3 z = glm::cross(x, y);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

CharacterJointRecord* BulletWorld::AddCharacterJoint(CharacterJoint* j) {
  auto r = std::make_unique<CharacterJointRecord>();
  r->joint = j;
  CharacterJointRecord* raw = r.get();
  characterJoints_.push_back(std::move(r));
  structureDirty_ = true;
  return raw;
}

void BulletWorld::RemoveCharacterJoint(CharacterJointRecord* r) {
  DropCharacterJoint(r);
  std::erase_if(characterJoints_, [r](auto& p) { return p.get() == r; });
}

void BulletWorld::CharacterJointChanged(CharacterJointRecord* r) {
  r->builtVersion = 0;
  structureDirty_ = true;
}

void BulletWorld::DropCharacterJoint(CharacterJointRecord* r) {
  if (r->constraint) world_->removeConstraint(r->constraint.get());
  r->constraint.reset();
  r->a = r->b = nullptr;
}

void BulletWorld::DropCharacterJointsOf(BodyRecord* r) {
  for (auto& j : characterJoints_)
    if (j->a == r || j->b == r) {
      DropCharacterJoint(j.get());
      j->builtVersion = 0;  // rebuilt if the body comes back
    }
}

void BulletWorld::SyncCharacterJoints() {
  for (auto& j : characterJoints_) {
    CharacterJointRecord* r = j.get();
    bool stale = !r->constraint || r->builtVersion != r->joint->version_ || r->comA != r->a->com || r->comB != r->b->com;
    if (stale) BuildCharacterJoint(r);
  }
}

void BulletWorld::SkipSingularCharacterJoints() {
  // The joint reads its angles as X, then Y, then Z. With the middle angle at a right angle
  // (a pose far past its limit, as a clip or a hard hit can give) the first and last axes line
  // up, the axis between them has no length and the solver turns every body of the ragdoll into
  // NaN, and everything touching it after them. Such a joint sits out the step: its limb drifts
  // for 20 ms and is pulled back once the angle leaves the singular band.
  constexpr float kSingular = 0.9995f;
  for (auto& j : characterJoints_) {
    btGeneric6DofSpring2Constraint* c = j->constraint.get();
    if (!c) continue;
    btVector3 twistB = (j->b->rb->getCenterOfMassTransform() * c->getFrameOffsetB()).getBasis().getColumn(0);
    btVector3 lastA = (j->a->rb->getCenterOfMassTransform() * c->getFrameOffsetA()).getBasis().getColumn(2);
    bool singular = std::fabs(twistB.dot(lastA)) > kSingular;
    if (singular == c->isEnabled()) c->setEnabled(!singular);
  }
}

void BulletWorld::BuildCharacterJoint(CharacterJointRecord* r) {
  CharacterJoint& j = *r->joint;
  r->builtVersion = j.version_;
  auto recordOf = [this](RigidBody* b) -> BodyRecord* {
    return b && b->world_ && &b->world_->bullet() == this && b->record_ && b->record_->rb ? b->record_ : nullptr;
  };
  RigidBody* own = j.GetComponent<RigidBody>();
  RigidBody* other = j.connectedBody();
  BodyRecord* a = recordOf(own);
  BodyRecord* b = recordOf(other);
  if (!a || !b || a == b) {
    DropCharacterJoint(r);
    if (!r->warned && !j.IsDestroyRequested() && (!own || !other || own == other)) {
      Log::Warning("CharacterJoint on '" + j.name() + "' needs a RigidBody on its object and another connected; it holds nothing",
                   &j);
      r->warned = true;
    }
    return;
  }
  if (!j.connected_) j.Connect();
  btMatrix3x3 basis = JointBasis(j.axis, j.swingAxis);
  btTransform frameA(basis, ToBt(j.anchor * own->transform()->lossyScale() - a->com));
  btTransform frameB(btMatrix3x3(ToBt(j.restRelative_)) * basis,
                     ToBt(j.connectedAnchor_ * other->transform()->lossyScale() - b->com));
  if (r->constraint && r->a == a && r->b == b) {
    r->constraint->setFrames(frameA, frameB);
  } else {
    DropCharacterJoint(r);
    r->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, frameA, frameB, RO_XYZ);
    r->a = a;
    r->b = b;
    world_->addConstraint(r->constraint.get(), true);
  }
  r->comA = a->com;
  r->comB = b->com;
  auto& c = *r->constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  const float d2r = math::kDeg2Rad;
  float lowTwist = std::min(j.lowTwistLimit, j.highTwistLimit), highTwist = std::max(j.lowTwistLimit, j.highTwistLimit);
  float s1 = std::clamp(std::fabs(j.swing1Limit), 0.0f, 80.0f), s2 = std::clamp(std::fabs(j.swing2Limit), 0.0f, 177.0f);
  c.setAngularLowerLimit(btVector3(lowTwist * d2r, -s1 * d2r, -s2 * d2r));
  c.setAngularUpperLimit(btVector3(highTwist * d2r, s1 * d2r, s2 * d2r));
  for (int i = 0; i < 6; ++i) {
    c.setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, i);
    c.setParam(BT_CONSTRAINT_STOP_CFM, kStopCfm, i);
  }
  for (int i = 3; i < 6; ++i) {
    c.enableMotor(i, j.friction > 0);
    c.setTargetVelocity(i, 0);
    c.setMaxMotorForce(i, j.friction);
  }
  c.setOverrideNumSolverIterations(kIterations);
  a->rb->activate(true);
  b->rb->activate(true);
}

}  // namespace engine
