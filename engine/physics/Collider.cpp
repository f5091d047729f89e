/*
 * Ties a collider component to the Bullet world: enabling it adds a record, disabling it gives the
 * record back, and calls in between go through that record. While record_ is null nothing is
 * passed on: setters just store the value, and queries answer null, an empty box or false.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

Collider::~Collider() = default;

void Collider::OnEnable() {
  world_ = PhysicsWorld::Current();
  if (world_) record_ = world_->bullet().AddCollider(this);
}

void Collider::OnDisable() {
  if (world_ && record_) world_->bullet().RemoveCollider(record_);
  record_ = nullptr;
}

// Just drops the pointers; the record itself is given back in OnDisable.
void Collider::OnDestroy() {
  record_ = nullptr;
  world_ = nullptr;
}

void Collider::SetTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  if (record_) world_->bullet().ColliderChanged(record_);
}

void Collider::ShapeChanged() {
  // Counted even with no record, so ColliderShape::Stale notices a change made while out of the
  // world.
  ++shapeVersion_;
  if (record_) world_->bullet().ColliderChanged(record_);
}

RigidBody* Collider::attachedRigidbody() const {
  if (!record_) return nullptr;
  world_->bullet().PrepareQuery();
  return record_->body ? record_->body->body : nullptr;
}

Bounds Collider::bounds() const {
  if (!record_) return {};
  return world_->bullet().ColliderBounds(record_);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  if (!record_ || !isActiveAndEnabled()) return false;
  return world_->bullet().RaycastCollider(record_, ray, hit, maxDistance);
}

SERPENT_REGISTER(Collider) {
  type.Property<bool>("isTrigger", [](Collider& c, const bool& v) { c.SetTrigger(v); });
  type.Property<std::shared_ptr<PhysicMaterial>>("material",
                                                 [](Collider& c, const std::shared_ptr<PhysicMaterial>& m) { c.SetMaterial(m); });
}

}  // namespace engine
