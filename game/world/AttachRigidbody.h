// A holder (a character's hand) that pulls an attached rigid body (a limb of another
// character) towards itself every physics step, with a strength that rises from zero after each
// attachment; a limb that falls too far behind is moved onto the holder and drags the rest of
// its character part of the way.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/RigidBody.h"

namespace engine {
class Collider;
}

class JointsManager;

class AttachRigidbody : public engine::Behaviour {
 public:
  engine::Ref<engine::Collider> m_collisionToIgnore;
  engine::Ref<engine::RigidBody> attachetBody;
  float velocityPower = 15;
  float teleportDistance = 0.3f;  // m
  float velocityMaximizeSpeed = 0.5f;
  float r_lerpVelocity = 0;
  bool setRotation = false;
  bool makeJointKinematic = false;
  engine::Ref<engine::RigidBody> m_rigidbody;
  engine::Ref<JointsManager> attachedJointsManager;
  bool attachedByCharacterJoint = false;

  engine::RigidBody* SetAttachedBody(engine::RigidBody* limb, JointsManager* manager, bool isByCharacterJoint);

 protected:
  void FixedUpdate() override;
};
