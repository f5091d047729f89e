// One segment of the snake: the head, a body segment or the tail. A segment is a rigid body with
// colliders, a hinge joint to the segment behind it (the tail's is optional), a bone and a skinned
// mesh. It keeps its own copy of its mesh and its own material instance, so that the body builder
// can re-skin it against its neighbours and its colour can change on its own: it flashes its
// emission colour when the snake is hurt and blends its base colour towards the thin or the fat
// colour every frame. Every physics step it cancels its own spin; the chain bends only through
// its joints.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/snake/SnakeSkin.h"

namespace engine {
class HingeJoint;
class Material;
class Mesh;
class RigidBody;
class SkinnedMeshRenderer;
}  // namespace engine

class SnakeBuilder;

class S_Fragment : public engine::Behaviour {
 public:
  S_Fragment();
  ~S_Fragment() override;

  engine::Ref<engine::SceneObject> joint;  // the segment's bone (a skinning bone of itself and its neighbours)
  engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
  bool isDirty = false;
  engine::Ref<engine::HingeJoint> hingedJoint;  // to the segment behind; may be unset on the tail
  engine::Ref<engine::RigidBody> body;
  engine::Ref<SnakeBuilder> snake;  // the builder that created it (unset on the head)
  bool isDestroying = false;
  engine::Color defaultColor;  // the material's base colour when first taken: the fat snake's colour
  std::shared_ptr<engine::Mesh> _meshInstance;
  std::shared_ptr<engine::Material> m_mat;
  engine::RoutineHandle damageRoutine;  // the running emission flash
  bool enteredFinish = false;
  // Which of the worn skin's materials this segment takes (set in the segment templates).
  SnakeSkin::ESkinPart skinPart = SnakeSkin::ESkinPart::Body;
  // The worn skin's thin colour, taken with the material; unset: the builder's smallColor.
  bool hasSkinThinColor = false;
  engine::Color skinThinColor;
  // The swelling's take-up (SnakeController): the scale at the last physics step (below 0: none
  // yet) and the velocity, m/s, the segment was given then for the chain growing about it; the
  // speed cap holds the segment's own motion, without it.
  float growthScale = -1;
  engine::Vector3 growthVelocity{0, 0, 0};

  // The segment's own mesh copy, made on first access; the first access also takes the
  // material instance (of the worn skin's material for this part, if a skin is chosen) and
  // captures defaultColor.
  std::shared_ptr<engine::Mesh> Mesh();
  // Joint limits ±10°, spring (strength N·m/rad, damper N·m·s/rad), axis local up, linear drag,
  // continuous collision detection, unbreakable. Nothing without a hinge joint.
  void SetupJoint(float spring, float damper);
  // Starts the emission flash in colour c, replacing a running one.
  void AnimateDamage(engine::Color c);
  engine::Routine IEDamage(engine::Color c);
  void SetDirty(bool dirty);
  // The worn skin changed (in the shop): a fresh instance of its material for this part, and
  // defaultColor captured again. A segment that has not taken its material yet does so later.
  void PutOnWornSkin();

 protected:
  void Update() override;
  void FixedUpdate() override;

 private:
  // Gives the renderer the worn skin's material; false when no skin has been chosen.
  bool WearSkin(engine::SkinnedMeshRenderer& r);
};
