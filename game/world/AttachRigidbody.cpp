/*
 * Holds a limb to this object by steering its velocity on each physics step. SetAttachedBody swaps
 * the held body and resets the pull, and FixedUpdate then raises the pull and applies it. Passing
 * a null limb detaches: FixedUpdate returns early until another body is set.
 */
#include "game/world/AttachRigidbody.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/world/JointsManager.h"

using engine::Vector3;

engine::RigidBody* AttachRigidbody::SetAttachedBody(engine::RigidBody* limb, JointsManager* manager, bool isByCharacterJoint) {
  // The body held so far is released from kinematic here, while attachetBody still points to it.
  // This also covers a detach with a null limb.
  if (attachetBody && makeJointKinematic) attachetBody->SetKinematic(false);
  if (limb) {
    engine::Log::Info("<color=magenta> Attached joint to hand </color>", this);
    // The limb's own collider and the chosen one stop colliding, so contact between them does not
    // work against the pull.
    if (m_collisionToIgnore)
      if (auto* own = limb->GetComponent<engine::Collider>())
        engine::Physics::IgnoreCollision(own, m_collisionToIgnore.Get(), true);
  }
  attachetBody = limb;
  attachedJointsManager = manager;
  attachedByCharacterJoint = isByCharacterJoint;
  // Each attachment starts from zero pull, so the limb is drawn in gradually instead of being
  // snatched.
  r_lerpVelocity = 0;
  // The holder's own body is looked up once, and a kinematic one is added when there is none.
  if (!m_rigidbody) {
    m_rigidbody = GetComponent<engine::RigidBody>();
    if (!m_rigidbody) {
      auto* rb = gameObject()->AddComponent<engine::RigidBody>();
      rb->SetKinematic(true);
      m_rigidbody = rb;
    }
  }
  if (makeJointKinematic && limb) {
    limb->SetKinematic(true);
    limb->SetPosition(transform()->position());
  }
  return attachetBody.Get();
}

void AttachRigidbody::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  // With the default values and a 0.02 s step, the blend factor is 0.02 * 15 * 0.5 = 0.15, so the
  // pull goes 0, 2.25, 4.16 and on towards 15.
  if (r_lerpVelocity < velocityPower)
    r_lerpVelocity = engine::math::Lerp(r_lerpVelocity, velocityPower, dt * velocityPower * velocityMaximizeSpeed);
  engine::RigidBody* limb = attachetBody.Get();
  // A limb attached by a character joint gets no velocity, teleport or rotation from here.
  if (!limb || attachedByCharacterJoint) return;
  const Vector3 holder = transform()->position();
  const Vector3 at = limb->position();
  const float d = glm::length(holder - at);
  // Speed grows with the gap: at the full pull of 15, a limb 0.1 m away moves at 0.1 * 15 * 2 = 3
  // m/s.
  limb->SetVelocity((holder - at) * r_lerpVelocity * 2.0f);
  // The gap was measured before the move. At 0.5 m the limb lands on the holder and each other
  // joint body shifts 0.5 * 0.3 = 0.15 m towards it.
  if (d > teleportDistance) {
    limb->SetPosition(holder);
    if (JointsManager* character = attachedJointsManager.Get())
      for (const auto& part : character->RBJoints) {
        engine::RigidBody* rb = part.Get();
        if (!rb) continue;
        Vector3 towards = holder - rb->position();
        // The limb itself now sits on the holder: no direction to pull it in.
        if (glm::length(towards) < 1e-6f) continue;
        rb->SetPosition(rb->position() + glm::normalize(towards) * d * 0.3f);
      }
  }
  if (setRotation) limb->SetRotation(transform()->rotation());
}

SERPENT_REGISTER(AttachRigidbody) {
  type.Field("m_collisionToIgnore", &AttachRigidbody::m_collisionToIgnore);
  type.Field("attachetBody", &AttachRigidbody::attachetBody);
  type.Field("velocityPower", &AttachRigidbody::velocityPower);
  type.Field("teleportDistance", &AttachRigidbody::teleportDistance);
  type.Field("velocityMaximizeSpeed", &AttachRigidbody::velocityMaximizeSpeed);
  type.Field("setRotation", &AttachRigidbody::setRotation);
  type.Field("makeJointKinematic", &AttachRigidbody::makeJointKinematic);
  type.Field("m_rigidbody", &AttachRigidbody::m_rigidbody);
  type.Field("attachedJointsManager", &AttachRigidbody::attachedJointsManager);
  type.Field("attachedByCharacterJoint", &AttachRigidbody::attachedByCharacterJoint);
}
