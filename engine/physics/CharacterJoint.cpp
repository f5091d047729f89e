/*
 * Ties a joint component to its record in the Bullet world, which exists from enable to disable.
 * The rest pose is captured on connecting, and later changes raise a version and notify the world
 * while there is a record.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::Awake() {
  // Connected from data before it woke: the template's pose is the rest pose.
  if (connectedBody_ && !connected_) Connect();
}

void CharacterJoint::OnEnable() {
  world_ = PhysicsWorld::Current();
  if (world_) record_ = world_->bullet().AddCharacterJoint(this);
}

void CharacterJoint::OnDisable() {
  if (world_ && record_) world_->bullet().RemoveCharacterJoint(record_);
  record_ = nullptr;
}

void CharacterJoint::OnDestroy() {
  record_ = nullptr;
  world_ = nullptr;
}

void CharacterJoint::Changed() {
  ++version_;
  if (record_) world_->bullet().CharacterJointChanged(record_);
}

void CharacterJoint::Connect() {
  if (RigidBody* other = connectedBody_.Get()) {
    Transform* t = other->transform();
    // This object's rotation in the connected body's frame: with the body turned 30 degrees and
    // this object 90 about the same axis, it is 60.
    restRelative_ = glm::normalize(glm::inverse(t->rotation()) * transform()->rotation());
    connectedAnchor_ = t->InverseTransformPoint(transform()->TransformPoint(anchor));
    connected_ = true;
  }
}

void CharacterJoint::SetConnectedBody(RigidBody* body) {
  connectedBody_ = body;
  connected_ = false;
  // Before Awake only the reference is kept, since Awake captures the pose itself.
  if (awakeCalled()) Connect();
  Changed();
}

SERPENT_REGISTER(CharacterJoint) {
  // Bound to the member rather than to SetConnectedBody, which is why Awake has to connect.
  type.Field("connectedBody", &CharacterJoint::connectedBody_);
  type.Field("anchor", &CharacterJoint::anchor);
  type.Field("axis", &CharacterJoint::axis);
  type.Field("swingAxis", &CharacterJoint::swingAxis);
  type.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  type.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  type.Field("swing1Limit", &CharacterJoint::swing1Limit);
  type.Field("swing2Limit", &CharacterJoint::swing2Limit);
  type.Field("friction", &CharacterJoint::friction);
}

}  // namespace engine
