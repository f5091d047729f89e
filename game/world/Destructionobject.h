// A prop that breaks when something with a rigid body strikes it at 2 m/s or more, when one of
// its hit zones is struck, or when an explosion reaches it.
//
// Fracture props are cut once at start by the fracture facility (MeshFracture on the same
// object) into fragments that stay hidden under the prop; each break then sets free the
// fragments nearest to the hit, `partsPerLive` of them per life, the last life taking all that
// remain. Freed fragments fly off, shrink and are destroyed. After the first break the prop's
// own renderer and collider are off, so only the freed fragments are seen.
// Rigid-pieces props turn every child into a free rigid body at their first break, thrown along
// the strike; the prop itself tumbles too when it has a mesh of its own and otherwise stays
// where it stood. They never die and can be struck again.
//
// Velocities are world space, m/s; positions world space, metres.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/UIEvent.h"
#include "engine/physics/RigidBody.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "game/world/Pawn.h"

namespace engine {
class Collider;
class Material;
class MeshFracture;
struct Collision;
}  // namespace engine

class HitPoint;

class Destructionobject : public Pawn {
 public:
  enum class EDestroyType : int { Fracture = 0, RigidPieces = 1 };

  // Below this strike speed a contact does not break the prop (m/s).
  static constexpr float kMinBreakSpeed = 2;
  // Incoming velocities are clamped to this length (m/s).
  static constexpr float kMaxBreakSpeed = 15;
  // Freed parts and shrinking parts go when their world scale is this short.
  static constexpr float kDestroyScale = 0.03f;
  // Fracture layer: fragments do not collide with each other.
  static constexpr int kFragmentsLayer = 6;
  // A loose rigid piece this far below where the prop stood has left the world (m).
  static constexpr float kLostDepth = 50;

  bool isDead = false;
  std::vector<engine::Ref<engine::SceneObject>> m_parts;  // fragments still in place
  std::vector<engine::Ref<HitPoint>> m_points;            // hit zones reporting to this prop
  engine::Ref<engine::MeshFracture> m_shatter;
  int livesCount = 1;
  float livesPercent = 100;  // parts still in place, % of totalPartsCount
  float partsMass = 15;      // kg, each broken-off part
  std::shared_ptr<engine::Material> m_startMat;
  engine::ForceMode fMode = engine::ForceMode::VelocityChange;
  engine::UIEvent onDestroy;
  engine::UIEvent onShatter;
  std::shared_ptr<engine::Material> debugMaterial;
  float totalPartsCount = 0;
  bool removeHigherParts = false;
  static constexpr bool SHATTERATSTART = true;
  EDestroyType destroyType = EDestroyType::Fracture;
  bool unparentParts = false;
  bool explosionFoce = true;
  std::vector<engine::Ref<engine::Collider>> preventCollision;
  bool destroyOnCollide = true;
  bool immortal = false;       // carried in the level data
  bool specialObject = false;  // carried in the level data
  ConfiguredAudioClips destruction;
  std::vector<engine::Ref<engine::SceneObject>> downscaleObjects;
  bool isShattered = false;
  int partsPerLive = 1;
  std::vector<engine::Ref<engine::SceneObject>> frameKillItems;
  engine::RoutineHandle shatterRoutine;

  // Freezes the prop's own body and breaks it at its position.
  void Hit(engine::Behaviour* whoHit, const engine::Vector3& velocity) override;
  bool IsDead() override;
  // Breaks the prop at `point`, the parts pushed away from where `velocity` came from. Ignored
  // while a break is under way.
  void ShatterObject(const engine::Vector3& point, engine::Vector3 velocity);
  // Breaks the prop completely; an inactive prop is only marked dead.
  void InstaKill();
  // The cut: fragments made around `point`, hidden when `precache`.
  engine::Routine IEShatter(engine::Vector3 point, bool precache);
  // The break of a fracture prop; `velocity` is already clamped and reversed.
  engine::Routine IEShatter(engine::Vector3 point, engine::Vector3 velocity);

  // The other body's velocity as it struck (before the step's contact response, which has
  // already stopped a body pressed against a kinematic prop), world space, m/s.
  static engine::Vector3 StrikeVelocity(const engine::Collision& collision);

  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // `along`: the clamped incoming velocity, world space, m/s.
  void BreakRigidPieces(const engine::Vector3& along);
  // Removes loose rigid pieces (and the prop itself) that fell out of the world.
  void RemoveLostPieces();

  float lostBelowY_ = 0;  // world height under which a loose piece is lost
};
