/*
 * Forwards static physics calls to the PhysicsWorld of the current Runtime, which is looked up
 * again on each call so that no pointer is kept between calls. When there is no world, setters do
 * nothing, queries report no hit, and getters answer with a fixed fallback.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

int Physics::DefaultRaycastLayers() {
  // Layer index 5, say, gives ~(1 << 5): every bit set except bit 5. A negative index means the
  // name is not defined; shifting by it would be undefined behaviour, so the mask of all layers is
  // used.
  int ignore = Layers::NameToLayer("Ignore Raycast");
  return ignore >= 0 ? ~(1 << ignore) : kAllLayers;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // Written as !(x > 0) so that a NaN length is refused along with a zero one, before a Ray is
  // built from it.
  if (!(glm::length(direction) > 0)) return false;
  return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->Raycast(ray, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w || !(glm::length(direction) > 0)) return {};
  return w->RaycastAll(Ray(origin, direction), maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& centre, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->OverlapSphere(centre, radius, layerMask, triggers) : std::vector<Collider*>{};
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vector3& g) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = PhysicsWorld::Current();
  // Without a world the answer is true, the value a new PhysicsWorld starts with.
  return !w || w->queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool on) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetQueriesHitTriggers(on);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreCollision(a, b);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The world takes "collide", the opposite of "ignore", so the flag is inverted here.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetLayerCollision(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
