// The Bullet side of PhysicsWorld: one btDiscreteDynamicsWorld and a record per registered
// body, collider and joint tying the component to its Bullet objects. Components register and
// unregister at once; the Bullet objects are built lazily (before a step, a query, or a body
// call that needs them), so a tree being built settles before Bullet sees it. Internal to
// engine/physics: nothing outside it includes Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/BulletMath.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/JointSolver.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"

namespace engine {

class Runtime;
class Transform;
struct BodyRecord;
struct ColliderRecord;

// The user pointer of every collision object we add.
struct ObjectEntry {
  BodyRecord* body = nullptr;          // the body it moves with; null: static
  ColliderRecord* collider = nullptr;  // set on the object of one collider (statics, triggers)
  uint32_t layers = 1;                 // layer bits of the colliders it carries
  bool trigger = false;
  bool dynamic = false;  // the solid shape of a non-kinematic body
};

struct ColliderRecord {
  uint32_t id = 0;
  Collider* collider = nullptr;
  BodyRecord* body = nullptr;  // where it is placed (null: static or not placed)
  bool placed = false;
  bool solid = false;  // placed in its body's shape (else it has an object of its own)
  bool trigger = false;
  int layer = 0;
  uint64_t seenVersion = 0;  // transform version last taken in
  bool needsPlacement = true;
  ColliderShape shape;
  std::unique_ptr<btCollisionObject> object;
  ObjectEntry entry;
  Vector3 relPos{0, 0, 0};  // pose relative to the body's object, as built
  Quaternion relRot{1, 0, 0, 0};
  bool warnedHull = false;
};

struct BodyRecord {
  uint32_t id = 0;
  RigidBody* body = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCompoundShape> empty;  // for a body without solid colliders
  std::vector<std::unique_ptr<btCompoundShape>> retired;
  std::vector<ColliderRecord*> solids;    // by collider id
  std::vector<ColliderRecord*> children;  // solids with a shape, in child-shape order
  std::vector<ColliderRecord*> triggers;
  ObjectEntry entry;
  Vector3 com{0, 0, 0};  // centre of mass in the object's frame, metres
  Vector3 localInertia{1, 1, 1};
  uint64_t seenVersion = 0;
  bool shapeDirty = true;
  bool settingsDirty = true;
  bool kinematic = false;  // as built
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition{0, 0, 0};
  Quaternion moveRotation{1, 0, 0, 0};
  bool moved = false;  // a move was applied this step
  bool lostReported = false;  // put back once after a step lost it
  bool resumeLinear = false, resumeAngular = false;  // a dynamic body's move ends with the step
  btVector3 savedLinear{0, 0, 0}, savedAngular{0, 0, 0};
  Vector3 prevPos{0, 0, 0}, curPos{0, 0, 0};
  Quaternion prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCom{0, 0, 0};
  float dampingStep = -1;
  int depth = 0;
};

struct JointRecord {
  HingeJoint* joint = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;  // null: held to the world
  bool collideConnected = false;
  bool lostBody = false;  // the connected body went away: re-anchor to the world
  bool dirty = true;
  bool broken = false;
  bool warned = false;
  uint64_t builtVersion = 0;
  Vector3 comA{0, 0, 0}, comB{0, 0, 0}, scaleA{1, 1, 1}, scaleB{1, 1, 1};
  btJointFeedback feedback;
  JointImpulses impulses;  // last step's, for the solver's warm start
};

// A ragdoll joint's constraint (BulletCharacterJoints.cpp).
class CharacterJoint;
struct CharacterJointRecord {
  CharacterJoint* joint = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;
  uint64_t builtVersion = 0;
  Vector3 comA{0, 0, 0}, comB{0, 0, 0};
  bool warned = false;
};

class BulletWorld {
 public:
  explicit BulletWorld(Runtime& runtime);
  ~BulletWorld();

  // Components come and go.
  ColliderRecord* AddCollider(Collider* c);
  void RemoveCollider(ColliderRecord* r);
  void ColliderChanged(ColliderRecord* r);
  BodyRecord* AddBody(RigidBody* b);
  void RemoveBody(BodyRecord* r);
  void BodyChanged(BodyRecord* r);
  JointRecord* AddJoint(HingeJoint* j);
  void RemoveJoint(JointRecord* r);
  void JointChanged(JointRecord* r);
  // Ragdoll joints, kept apart from the hinges (BulletCharacterJoints.cpp).
  CharacterJointRecord* AddCharacterJoint(CharacterJoint* j);
  void RemoveCharacterJoint(CharacterJointRecord* r);
  void CharacterJointChanged(CharacterJointRecord* r);

  // The body's Bullet object with everything built; null if it cannot be built.
  btRigidBody* Live(BodyRecord* r);
  // Object pose of a body as the world has it.
  void BodyPose(const BodyRecord& r, Vector3& pos, Quaternion& rot) const;
  void Teleport(BodyRecord* r, const Vector3& pos, const Quaternion& rot);
  float JointAngle(JointRecord* r);
  Bounds ColliderBounds(ColliderRecord* r);

  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const;
  uint32_t LayerMask(int layer) const { return layerMatrix_[static_cast<size_t>(layer & 31)]; }
  void IgnoreCollision(Collider* a, Collider* b, bool ignore);
  bool GetIgnoreCollision(const Collider* a, const Collider* b) const;
  int solverIterations() const;
  void SetSolverIterations(int n);
  const JointSolverSettings& jointSolver() const { return jointSolver_; }
  // Rebuilds every joint with the new settings.
  void SetJointSolver(const JointSolverSettings& s);

  void Step(float dt);
  // A fresh Bullet world in place of this one, holding what is still registered: nothing Bullet
  // cached for earlier steps (pairs, manifolds, warm starts) carries into what comes next.
  void Renew();
  // Drawing begins: shows interpolating bodies between the last two steps (alpha 0..1 of a step
  // past the last), extrapolating ones ahead of the last step by their velocities.
  void Interpolate(float alpha, float dt);
  // Drawing ends: puts every body shown between steps back on its last step's pose.
  void ShowStepPoses();
  void PrepareQuery();

  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool triggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius, int layerMask, bool triggers);
  bool RaycastCollider(ColliderRecord* r, const Ray& ray, RaycastHit& hit, float maxDistance);
  // The collider's pose from its Bullet object or its body; false when it has neither yet.
  bool LiveColliderPose(ColliderRecord* r, btTransform& pose);

  // For the pair filter, the contact tracker and the queries.
  bool EntriesCollide(const ObjectEntry& a, const ObjectEntry& b) const;
  bool PairAllowed(const ColliderRecord* a, const ColliderRecord* b) const;
  ColliderRecord* ColliderById(uint32_t id) const { return id < byId_.size() ? byId_[id] : nullptr; }
  ColliderRecord* ColliderOf(const ObjectEntry& e, int partId, int index) const;
  Vector3 VelocityBeforeStep(const BodyRecord* r, const btVector3& point) const;
  bool FillHit(const btCollisionObject* obj, ColliderRecord* rec, const btVector3& point, const btVector3& normal,
               float distance, int partId, int triangleIndex, RaycastHit& hit) const;

  btDiscreteDynamicsWorld& world() { return *world_; }
  // Wall seconds inside Bullet's step, all worlds of the process together.
  static double steppedSeconds() { return steppedSeconds_; }
  const JointSolver& solver() const { return *solver_; }

 private:
  void CreateWorld();
  void DetectChanges();
  void SyncStructure();
  void PushPoses();
  void Place(ColliderRecord* r);
  void Unplace(ColliderRecord* r);
  void PlaceStandalone(ColliderRecord* r);
  void UpdateStandalonePose(ColliderRecord* r);
  BodyRecord* FindBodyFor(Collider* c) const;
  void CreateBody(BodyRecord* r);
  void RebuildBodyShape(BodyRecord* r);
  void ApplyBodySettings(BodyRecord* r);
  void UpdateEntryLayers(BodyRecord* r);
  void BuildJoint(JointRecord* r);
  void DropConstraint(JointRecord* r);
  void SyncCharacterJoints();
  void SkipSingularCharacterJoints();
  void PutBack(BodyRecord* r);
  void BuildCharacterJoint(CharacterJointRecord* r);
  void DropCharacterJoint(CharacterJointRecord* r);
  void DropCharacterJointsOf(BodyRecord* r);
  void RefreshFilter(btCollisionObject* o);
  void RefreshFilterOf(const Collider* c);
  void WriteBack();
  void MarkBodyColliders(BodyRecord* r);
  void RefreshJointsOf(BodyRecord* r);
  void SetBodyTransform(BodyRecord* r, const Vector3& pos, const Quaternion& rot, bool teleport);
  Transform& TransformOf(const BodyRecord& r) const;

  Runtime& runtime_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<JointSolver> solver_;
  JointSolverSettings jointSolver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<JointRecord>> joints_;
  std::vector<std::unique_ptr<CharacterJointRecord>> characterJoints_;
  std::vector<ColliderRecord*> byId_;  // index = record id; null once removed
  uint32_t nextBodyId_ = 1;
  bool structureDirty_ = true;
  bool aabbsDirty_ = true;
  // What the last query preparation saw: with no transform, layer or structure change since,
  // the next one has nothing to do.
  uint64_t preparedTransforms_ = 0, preparedLayers_ = 0;
  bool prepared_ = false;
  std::vector<ColliderRecord*> meshColliders_;  // their meshes can change with no transform change
  bool syncing_ = false;
  // A frame is being drawn and poses between steps may be shown: what a query or a body's
  // getter takes in meanwhile is taken from the step's poses, so drawing never changes the
  // simulation.
  bool drawing_ = false;
  float drawnAlpha_ = 0, drawnDt_ = 0;
  bool Prepared() const;  // nothing to take in before a query
  void WithStepPoses(const std::function<void()>& take);
  std::vector<BodyRecord*> order_;   // bodies in write-back order, refilled each step
  std::vector<size_t> depthCounts_;  // for that order
  // A body as it stood before the frame's poses between steps were shown.
  struct StepPose {
    BodyRecord* body;
    uint64_t version;  // of its transform
    bool clean;        // not changed by code since the step
    bool atStep;       // clean, or changed by code in its scale only
  };
  std::vector<StepPose> interpolation_;
  // What showing changed, put back after drawing: the local pose and whether the body and its
  // colliders had been taken in.
  struct ShownPose {
    BodyRecord* body;
    Vector3 localPosition;
    Quaternion localRotation;
    bool clean;
  };
  std::vector<ShownPose> shown_;
  std::vector<std::pair<ColliderRecord*, bool>> shownColliders_;  // collider, taken in before
  Vector3 gravity_{0, -9.81f, 0};
  std::array<uint32_t, 32> layerMatrix_;
  std::set<std::pair<int, int>> ignored_;  // collider instance ids, smaller first
  ContactTracker tracker_;
  static inline double steppedSeconds_ = 0;
};

}  // namespace engine
