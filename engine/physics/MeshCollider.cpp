/*
 * Holds the mesh and the convex flag a collider's shape is built from, and reports through
 * ShapeChanged when either is set.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/physics/MeshCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshCollider::Awake() {
  // A mesh given before waking wins over the MeshFilter's.
  if (mesh_) return;
  if (auto* filter = GetComponent<MeshFilter>())
    if (filter->sharedMesh()) SetSharedMesh(filter->sharedMesh());
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool on) {
  // An unchanged flag costs no rebuild; SetSharedMesh has no such check.
  if (convex_ == on) return;
  convex_ = on;
  ShapeChanged();
}

SERPENT_REGISTER(MeshCollider) {
  type.Base("Collider");
  type.Property<std::shared_ptr<Mesh>>("sharedMesh", [](MeshCollider& c, const std::shared_ptr<Mesh>& m) { c.SetSharedMesh(m); });
  type.Property<bool>("convex", [](MeshCollider& c, const bool& v) { c.SetConvex(v); });
}

}  // namespace engine
