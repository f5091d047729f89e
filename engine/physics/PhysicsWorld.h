// The physics world of one Runtime (one Bullet dynamics world), a runtime module that hooks
// itself into the frame. Each physics step: push moved transforms (kinematic bodies, static and
// trigger colliders, teleported bodies) into the world, step it once by the fixed step, write
// the dynamic bodies' poses back to their transforms, then deliver trigger and contact
// callbacks. Bodies, colliders and joints may be added or removed at any time, contact
// callbacks included. The same inputs give the same results, step for step.
//
//   PhysicsWorld& world = runtime.Module<PhysicsWorld>();
//   world.SetLayerCollision(6, 6, false);   // fragments pass through each other
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsParticleWorld.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class BulletWorld;
class Collider;

class PhysicsWorld : public RuntimeModule, public FrameHook {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;

  // The current runtime's world, created on first use; null without a runtime.
  static PhysicsWorld* Current();

  Vector3 gravity() const;  // m/s^2, world
  void SetGravity(const Vector3& g);

  // The layer collision matrix (layers 0..31); every pair collides by default.
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const;
  bool GetIgnoreLayerCollision(int a, int b) const { return !GetLayerCollision(a, b); }
  // Bit n set: layer n collides with `layer`.
  int LayerCollisionMask(int layer) const;

  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool GetIgnoreCollision(Collider* a, Collider* b) const;

  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

  // Constraint solver passes per step (more: stiffer chains, slower steps).
  int solverIterations() const;
  void SetSolverIterations(int n);

  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius, int layerMask,
                                       QueryTriggerInteraction triggers);
  void SyncTransforms();

  // Runs one step of `fixedDelta` seconds (the runtime calls it from its physics step).
  void OnPhysicsStep(float fixedDelta) override;
  // Interpolating bodies are drawn at their pose between the last two steps; once drawn they
  // are put back on the last step's pose, so that play never reads a drawn pose.
  void OnPreRender() override;
  void OnPostRender() override;
  // A scene load starts the next level in a new Bullet world (BulletWorld::Renew).
  void OnSceneUnloaded() override;

  Runtime& runtime() { return runtime_; }
  // Wall seconds spent inside Bullet's own world step, by every world of this process so far
  // (for benchmarks: our layer's share is the rest of the physics step).
  static double bulletStepSeconds();
  BulletWorld& bullet() { return *impl_; }

 private:
  Runtime& runtime_;
  std::unique_ptr<BulletWorld> impl_;
  bool queriesHitTriggers_ = true;
  PhysicsParticleWorld particles_;
};

}  // namespace engine
