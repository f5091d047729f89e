/*
 * Normalises a capsule's dimensions as they are set and reports each change through ShapeChanged;
 * the registered properties go through the same setters, so loaded data is held to the same limits
 * as code.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
  // A negative size is stored as its magnitude, so -0.5 becomes 0.5.
  radius_ = std::fabs(r);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = std::fabs(h);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

SERPENT_REGISTER(CapsuleCollider) {
  type.Base("Collider");
  type.Property<Vector3>("center", [](CapsuleCollider& c, const Vector3& v) { c.SetCenter(v); });
  type.Property<float>("radius", [](CapsuleCollider& c, const float& v) { c.SetRadius(v); });
  type.Property<float>("height", [](CapsuleCollider& c, const float& v) { c.SetHeight(v); });
  type.Property<int>("direction", [](CapsuleCollider& c, const int& v) { c.SetDirection(v); });
}

}  // namespace engine
