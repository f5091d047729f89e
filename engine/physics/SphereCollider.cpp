/*
 * Both setters, also reached through the registered properties, store their value and then call
 * ShapeChanged.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine {

void SphereCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  // The sign is dropped, so a radius of -2 is stored as 2.
  radius_ = std::fabs(r);
  ShapeChanged();
}

SERPENT_REGISTER(SphereCollider) {
  type.Base("Collider");
  type.Property<Vector3>("center", [](SphereCollider& c, const Vector3& v) { c.SetCenter(v); });
  type.Property<float>("radius", [](SphereCollider& c, const float& v) { c.SetRadius(v); });
}

}  // namespace engine
