/*
 * Setters store the value and report it through ShapeChanged; the registered properties use the
 * same setters, so a negative size loses its sign there too.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = glm::abs(s);
  ShapeChanged();
}

SERPENT_REGISTER(BoxCollider) {
  type.Base("Collider");
  type.Property<Vector3>("center", [](BoxCollider& c, const Vector3& v) { c.SetCenter(v); });
  type.Property<Vector3>("size", [](BoxCollider& c, const Vector3& v) { c.SetSize(v); });
}

}  // namespace engine
