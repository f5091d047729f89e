/*
 * Switches a jointed character between animation and physics. JointsSetState is the centre: it
 * changes the animator, the main collider and the body parts together, and Awake uses it to ask
 * for the animated state. WakeUp returns from ragdoll by finding the ground under the first joint,
 * moving the character there and playing the stand-up animation. The force methods pass their
 * input to the parts, which respond only while they are not kinematic, and FixedUpdate reins in
 * fast spin.
 */
#include "game/world/JointsManager.h"

#include <cstdio>

#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/world/AttachRigidbody.h"

using engine::Vector3;

// Visits the bodies that still exist and skips unset references, so callers need no null checks.
template <class F>
void JointsManager::ForEachPart(F&& f) const {
  for (const auto& part : RBJoints)
    if (engine::RigidBody* rb = part.Get()) f(*rb);
}

void JointsManager::Awake() { JointsSetState(ERagdollState::Animated); }

void JointsManager::JointsSetState(ERagdollState state) {
  // The game always runs (there is no edit mode), so a repeated request is always idle.
  if (state == ragdollState) return;
  // Part colliders are on only in the ragdolled state; other states leave this false.
  bool collidersOn = false;
  engine::Animator* animator = m_animator.Get();
  if (state == ERagdollState::Ragdolled) {
    // The animator has to stop first, or it would keep writing poses over what the physics does.
    if (animator) animator->SetEnabled(false);
    if (targetBody) targetBody->SetKinematic(true);
    // The character's main collider goes off so that the loose parts do not push against it.
    if (targetCollider) targetCollider->SetEnabled(false);
    collidersOn = true;
  } else if (state == ERagdollState::Animated) {
    if (animator) {
      animator->SetEnabled(true);
      animator->Rebind();
    }
    if (targetCollider) targetCollider->SetEnabled(true);
  }
  ragdollState = state;
  const bool ragdolled = state == ERagdollState::Ragdolled;
  ForEachPart([&](engine::RigidBody& rb) {
    // Motion is cleared at each change of state, so a ragdoll starts from rest. A throw must
    // therefore be applied after the switch, for example with ApplyVelocity.
    rb.SetAngularVelocity(Vector3(0));
    rb.SetVelocity(Vector3(0));
    // Simulated parts move only in physics steps, and interpolation smooths them between frames;
    // animated parts do not need it.
    rb.SetInterpolation(ragdolled ? engine::RigidbodyInterpolation::Interpolate : engine::RigidbodyInterpolation::None);
    rb.SetKinematic(!ragdolled);
    if (useCustomLayerMask) rb.gameObject()->SetLayer(layer);
  });
  for (const auto& c : RBCollider)
    if (c) c->SetEnabled(collidersOn);
}

// Holds the parts still with their colliders off, but leaves the animator, the main collider and
// ragdollState as they were.
void JointsManager::AwakeRagdoll() {
  ForEachPart([](engine::RigidBody& rb) {
    rb.SetAngularVelocity(Vector3(0));
    rb.SetVelocity(Vector3(0));
    rb.SetKinematic(true);
    engine::Log::Info("Awake ragdoll");
  });
  for (const auto& c : RBCollider)
    if (c) c->SetEnabled(false);
}

void JointsManager::WakeUp() {
  // The first joint is the reference for standing up, and front() on an empty list is undefined.
  if (Joints.empty()) {
    engine::Log::Error("JointsManager on '" + name() + "' has no joints to stand up from", this);
    return;
  }
  if (engine::SceneObject* j = Joints.front().Get()) {
    engine::Transform& joint = j->transform();
    engine::RaycastHit hit;
    // This test comes before anything is changed, so on failure the character stays as it lies and
    // only the event tells the caller.
    if (!GroundBelow(hit)) {
      engine::Log::Error("On Wake Up failed", this);
      onWakeUpFailed.Invoke();
      return;
    }
    engine::Transform* parent = joint.parent();
    // The joint is detached with its world pose kept, so that moving the root does not drag it
    // along; it is reattached the same way once the root is in place.
    joint.SetParent(nullptr, true);
    Vector3 d = hit.point - joint.position();
    Vector3 flat(d.x, 0, d.z);
    // The character's own root turns and moves, not the topmost object above it: a character
    // placed inside a location would otherwise carry the whole location with it. A ground
    // point straight below leaves no direction to face, so the root keeps its heading then.
    engine::Transform* root = transform();
    if (glm::length(flat) > 1e-4f) root->SetRotation(engine::math::LookRotation(glm::normalize(flat)));
    root->SetPosition(hit.point);
    joint.SetParent(parent, true);
  }
  JointsSetState(ERagdollState::Animated);
  // JointsSetState returns early when the character is already animated, so the animator is
  // enabled and rebound here too before the clip is played.
  if (engine::Animator* animator = m_animator.Get()) {
    animator->SetEnabled(true);
    animator->Rebind();
    animator->Play("WakeUp");
  }
  if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(true);
  onWakeUp.Invoke();
}

bool JointsManager::GroundBelow(engine::RaycastHit& hit) const {
  engine::SceneObject* j = Joints.empty() ? nullptr : Joints.front().Get();
  if (!j) return false;
  // Starting 0.2 m above the joint still finds ground that the joint has sunk slightly into. Of
  // the 5 m ray, 4.8 m reach below the joint.
  return engine::Physics::Raycast(j->transform().position() + Vector3(0, 0.2f, 0), Vector3(0, -1, 0), hit, 5, GroundMask());
}

// Makes the same test as WakeUp, so a caller can ask first without raising onWakeUpFailed.
bool JointsManager::HasGroundBelow() const {
  engine::RaycastHit hit;
  return GroundBelow(hit);
}

// The full force goes to each part and is not shared out: 5 N on a character of ten parts adds up
// to 50 N.
void JointsManager::AddForce(const Vector3& force, engine::ForceMode mode) {
  ForEachPart([&](engine::RigidBody& rb) { rb.AddForce(force, mode); });
}

void JointsManager::AddExplosionForce(float radius, const Vector3& position, float explosion, engine::ForceMode mode) {
  // The argument order changes here: the body takes the strength first and the radius third.
  ForEachPart([&](engine::RigidBody& rb) { rb.AddExplosionForce(explosion, position, radius, 0, mode); });
}

void JointsManager::AddForceAtPosition(const Vector3& force, const Vector3& position) {
  ForEachPart([&](engine::RigidBody& rb) { rb.AddForceAtPosition(force, position, engine::ForceMode::VelocityChange); });
}

// VelocityChange ignores mass, so light and heavy parts gain the same speed and the character
// moves as a whole.
void JointsManager::ApplyVelocity(const Vector3& velocity) { AddForce(velocity, engine::ForceMode::VelocityChange); }

void JointsManager::ApplyCurrentVelocity(const Vector3& plusVelocity) { ApplyVelocity(currentVelocity + plusVelocity); }

// Makes the grabbed character limp, with its drag raised to damp the swinging. No link between
// bodies is made here, and the drag stays at 0.7 afterwards.
void JointsManager::ConnectJoints(JointsManager* whoWillConnected, JointsManager* whoGrab) {
  (void)whoGrab;  // named by the grab, not used by it
  if (!whoWillConnected) return;
  whoWillConnected->SetAngularDrag(0.7f);
  whoWillConnected->JointsSetState(ERagdollState::Ragdolled);
  engine::Log::Info("<color=#FF0073>" + name() + " grab " + whoWillConnected->name() +
                    ", frame: " + std::to_string(engine::Time::frameCount()) + " </color>");
}

void JointsManager::SetAngularDrag(float v) {
  ForEachPart([&](engine::RigidBody& rb) { rb.SetAngularDrag(v); });
}

void JointsManager::AttachRBToHand(engine::RigidBody* limb, AttachRigidbody* hand, JointsManager* ragdolledChar) {
  if (hand) hand->SetAttachedBody(limb, ragdolledChar, false);
}

std::vector<engine::Transform*> JointsManager::getRbJoints() const {
  std::vector<engine::Transform*> out;
  // Missing parts are kept as null so that indices match RBJoints; callers must check the entries.
  for (const auto& part : RBJoints) out.push_back(part ? part->transform() : nullptr);
  return out;
}

// The name must match exactly; the first match wins, and null means there is none.
engine::Transform* JointsManager::GetJointsByName(const std::string& jointName) const {
  for (const auto& j : Joints)
    if (j && j->name() == jointName) return &j->transform();
  return nullptr;
}

int JointsManager::GroundMask() { return engine::Layers::GetMask({"Default", "Track"}); }

engine::Transform* JointsManager::GetRoot(engine::Transform* t) {
  if (!t) return nullptr;
  while (t->parent()) t = t->parent();
  return t;
}

void JointsManager::OnValidate() {
  // With no default material set, the colliders keep their own.
  if (!defaultPhisicsMaterial) return;
  for (const auto& c : RBCollider)
    if (c) c->SetMaterial(defaultPhisicsMaterial);
}

void JointsManager::Update() {
  if (!engine::Input::GetKey(engine::KeyCode::LeftShift)) return;
  // If both keys go down in one frame, the ragdoll request comes last and decides the state.
  if (engine::Input::GetKeyDown(engine::KeyCode::W)) WakeUp();
  if (engine::Input::GetKeyDown(engine::KeyCode::P)) JointsSetState(ERagdollState::Ragdolled);
}

void JointsManager::FixedUpdate() {
  if (skipGlitchSave) return;
  // Counts down from 1 in fixed steps, so the spin check below runs about once a second.
  if (iterator > 0) {
    iterator -= engine::Time::fixedDeltaTime();
    return;
  }
  ForEachPart([](engine::RigidBody& rb) {
    Vector3 w = rb.angularVelocity();
    // The 16 is 4 rad/s squared. A spin of (0, 5, 0) gives 25 and is cut to (0, 3, 0), keeping its
    // axis, while 3.5 rad/s gives 12.25 and is left alone.
    if (glm::dot(w, w) > 16) rb.SetAngularVelocity(glm::normalize(w) * 3.0f);
  });
  iterator = 1;
}

SERPENT_REGISTER(JointsManager) {
  engine::RegisterEnum<JointsManager::ERagdollState>({{"Unknown", 0}, {"Animated", 1}, {"Ragdolled", 2}});
  type.Field("Joints", &JointsManager::Joints);
  type.Field("RBJoints", &JointsManager::RBJoints);
  type.Field("RBCollider", &JointsManager::RBCollider);
  type.Field("targetBody", &JointsManager::targetBody);
  type.Field("targetCollider", &JointsManager::targetCollider);
  type.Field("onWakeUp", &JointsManager::onWakeUp);
  type.Field("onWakeUpFailed", &JointsManager::onWakeUpFailed);
  type.Field("useCustomLayerMask", &JointsManager::useCustomLayerMask);
  type.Field("layer", &JointsManager::layer);
  type.Field("defaultPhisicsMaterial", &JointsManager::defaultPhisicsMaterial);
  type.Field("m_animator", &JointsManager::m_animator);
  type.Field("iterator", &JointsManager::iterator);
  type.Field("currentVelocity", &JointsManager::currentVelocity);
  type.Field("skipGlitchSave", &JointsManager::skipGlitchSave);
  type.Method("AwakeRagdoll", &JointsManager::AwakeRagdoll);
  type.Method("WakeUp", &JointsManager::WakeUp);
  type.Method("SetAngularDrag", &JointsManager::SetAngularDrag);
}
