// Switches a character between its animation and its ragdoll. Animated, the animator poses the
// bones and the ragdoll parts ride along as kinematic bodies without colliders; ragdolled, the
// animator is off, the character's own body and collider step aside and the parts fall as
// interpolated dynamic bodies. Stands a fallen character up on the ground below its first
// joint (open ground or the track), applies forces and velocities to all its parts at once, and once a second of physics
// time slows any part spinning faster than 4 rad/s down to 3 rad/s.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/UIEvent.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"

namespace engine {
class Animator;
class Collider;
class PhysicMaterial;
struct RaycastHit;
class Transform;
}  // namespace engine

class AttachRigidbody;

class JointsManager : public engine::Behaviour {
 public:
  enum class ERagdollState : int { Unknown = 0, Animated = 1, Ragdolled = 2 };

  std::vector<engine::Ref<engine::SceneObject>> Joints;  // the first is the one it stands up from
  std::vector<engine::Ref<engine::RigidBody>> RBJoints;
  std::vector<engine::Ref<engine::Collider>> RBCollider;
  engine::Ref<engine::RigidBody> targetBody;
  engine::Ref<engine::Collider> targetCollider;
  engine::UIEvent onWakeUp;
  engine::UIEvent onWakeUpFailed;
  ERagdollState ragdollState = ERagdollState::Unknown;
  bool useCustomLayerMask = false;
  int layer = 0;
  std::shared_ptr<engine::PhysicMaterial> defaultPhisicsMaterial;
  engine::Ref<engine::Animator> m_animator;
  float iterator = 1;  // physics seconds to the next spin check
  engine::Vector3 currentVelocity{0, 0, 0};
  bool skipGlitchSave = false;

  bool isRagdoll() const { return ragdollState == ERagdollState::Ragdolled; }

  void JointsSetState(ERagdollState state);
  void AwakeRagdoll();
  void WakeUp();
  // Whether `WakeUp` would find ground under the first joint (it casts the same ray).
  bool HasGroundBelow() const;
  void AddForce(const engine::Vector3& force, engine::ForceMode mode);
  void AddExplosionForce(float radius, const engine::Vector3& position, float explosion, engine::ForceMode mode);
  void AddForceAtPosition(const engine::Vector3& force, const engine::Vector3& position);
  void ApplyVelocity(const engine::Vector3& velocity);
  void ApplyCurrentVelocity(const engine::Vector3& plusVelocity);
  engine::Vector3 GetCurrentVelocity() const { return currentVelocity; }
  void ConnectJoints(JointsManager* whoWillConnected, JointsManager* whoGrab);
  void SetAngularDrag(float v);
  void AttachRBToHand(engine::RigidBody* limb, AttachRigidbody* hand, JointsManager* ragdolledChar);
  std::vector<engine::Transform*> getRbJoints() const;
  engine::Transform* GetJointsByName(const std::string& jointName) const;
  static engine::Transform* GetRoot(engine::Transform* t);
  // The layers a fallen character may stand up on: open ground and the road itself.
  static int GroundMask();
  // What editing the behaviour does: every ragdoll collider takes `defaultPhisicsMaterial`.
  void OnValidate();

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  bool GroundBelow(engine::RaycastHit& hit) const;
  template <class F>
  void ForEachPart(F&& f) const;
};
