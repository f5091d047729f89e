// A collider made from a Mesh: its triangles as they are, or their convex hull when `convex`
// is set. A triangle mesh never moves with a dynamic body: on a non-kinematic RigidBody the hull
// is used instead (with a warning). Editing the mesh (Mesh::MarkChanged), giving another mesh or
// switching `convex` rebuilds the shape at the next physics step. Without a mesh of its own it
// takes the shared mesh of a MeshFilter on the same object when it wakes.
#pragma once

#include <memory>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}

  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool on);

 protected:
  void Awake() override;

 private:
  std::shared_ptr<Mesh> mesh_;
  bool convex_ = false;
};

}  // namespace engine
