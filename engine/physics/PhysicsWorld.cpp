/*
 * Connects the runtime's frame hooks and the public physics calls to one BulletWorld, which does
 * the simulating. Construction registers the hook and applies the project's settings. After that,
 * physics steps advance the simulation, pre-render shows interpolated poses and post-render takes
 * them back. The global trigger setting is kept here and resolved to a plain bool before a query
 * is passed down.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Layers.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/physics/BulletWorld.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<BulletWorld>(runtime)) {
  runtime_.AddHook(this);
  // The project's settings (assets/project.json, through the core).
  SetGravity(Layers::gravity());
  // Starting b at a visits each unordered pair once, a layer paired with itself included. Only
  // ignored pairs are written, because every pair collides by default.
  for (int a = 0; a < Layers::kCount; ++a)
    for (int b = a; b < Layers::kCount; ++b)
      if (Layers::IgnoresCollision(a, b)) SetLayerCollision(a, b, false);
}

PhysicsWorld::~PhysicsWorld() {
  runtime_.RemoveHook(this);
  // The render system was given the address of particles_, a member of this object, so that
  // pointer has to be cleared before the member is destroyed.
  if (auto* rs = runtime_.FindModule<RenderSystem>()) rs->SetParticleCollisionWorld(nullptr);
}

PhysicsWorld* PhysicsWorld::Current() {
  Runtime* r = Runtime::Current();
  if (!r) return nullptr;
  // During shutdown an existing world is only looked up, and the result may be null. Module would
  // create a world on first use, in a runtime that is being taken down.
  if (r->shuttingDown()) return r->FindModule<PhysicsWorld>();
  return &r->Module<PhysicsWorld>();
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::SetGravity(const Vector3& g) { impl_->SetGravity(g); }
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) { impl_->SetLayerCollision(a, b, collide); }
bool PhysicsWorld::GetLayerCollision(int a, int b) const { return impl_->GetLayerCollision(a, b); }
int PhysicsWorld::LayerCollisionMask(int layer) const {
  // A layer outside 0..31 has no bit in the mask, so it gets 0: it collides with nothing.
  return layer < 0 || layer > 31 ? 0 : static_cast<int>(impl_->LayerMask(layer));
}
void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) { impl_->IgnoreCollision(a, b, ignore); }
bool PhysicsWorld::GetIgnoreCollision(Collider* a, Collider* b) const { return impl_->GetIgnoreCollision(a, b); }
int PhysicsWorld::solverIterations() const { return impl_->solverIterations(); }
void PhysicsWorld::SetSolverIterations(int n) { impl_->SetSolverIterations(n); }

static bool HitsTriggers(const PhysicsWorld& w, QueryTriggerInteraction q) {
  // UseGlobal reads the world's flag at the time of the query; otherwise Collide gives true and
  // Ignore gives false, whatever the flag says.
  return q == QueryTriggerInteraction::UseGlobal ? w.queriesHitTriggers() : q == QueryTriggerInteraction::Collide;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
  return impl_->Raycast(ray, hit, maxDistance, layerMask, HitsTriggers(*this, triggers));
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  return impl_->RaycastAll(ray, maxDistance, layerMask, HitsTriggers(*this, triggers));
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  return impl_->OverlapSphere(centre, radius, layerMask, HitsTriggers(*this, triggers));
}

void PhysicsWorld::SyncTransforms() { impl_->PrepareQuery(); }

double PhysicsWorld::bulletStepSeconds() { return BulletWorld::steppedSeconds(); }

void PhysicsWorld::OnPhysicsStep(float fixedDelta) {
  // Particles fall with the world's gravity and collide with its colliders (the renderer may be
  // made after this world, so this is checked every step; it costs a look-up).
  if (auto* rs = runtime_.FindModule<RenderSystem>()) rs->SetParticleCollisionWorld(&particles_);
  impl_->Step(fixedDelta);
}

void PhysicsWorld::OnPreRender() {
  const TimeState& t = runtime_.time();
  // With a fixed step of zero there is no interval between two steps to interpolate over, so the
  // poses stay as they are.
  if (t.fixedDeltaTime > 0) impl_->Interpolate(t.StepFraction(), t.fixedDeltaTime);
}

void PhysicsWorld::OnPostRender() { impl_->ShowStepPoses(); }

void PhysicsWorld::OnSceneUnloaded() { impl_->Renew(); }

}  // namespace engine
