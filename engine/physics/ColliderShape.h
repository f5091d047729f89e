// The Bullet shape of one collider, kept up to date with the collider's parameters, mesh and
// lossy scale. Primitives and hulls are rescaled in place (contacts survive a scale change);
// a new mesh, new parameters or a scaled triangle mesh give a new shape object. Internal to
// engine/physics.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"

class btBvhTriangleMeshShape;

namespace engine {

class ColliderShape {
 public:
  ColliderShape();
  ~ColliderShape();
  ColliderShape(const ColliderShape&) = delete;
  ColliderShape& operator=(const ColliderShape&) = delete;

  // Brings the shape up to date. `asHull` builds a triangle mesh as its convex hull (a mesh on a
  // moving body). Returns true when the shape object changed (or appeared or went away).
  bool Update(const Collider& c, const Vector3& lossyScale, bool asHull, void* owner);

  btCollisionShape* get() const { return top_; }
  // The collider's parameters or mesh changed since the last build.
  bool Stale(const Collider& c) const;
  // Shapes replaced by the last Update, kept until the owner has let go of them.
  void DropRetired();
  // Centre of the shape in its object's frame (position and rotation, metres: scale applied).
  const Vector3& offset() const { return offset_; }
  // Middle of the collider's volume in its object's frame, metres; and the volume, m^3.
  const Vector3& centroid() const { return centroid_; }
  float volume() const { return volume_; }
  bool isTriangleMesh() const { return bvh_ != nullptr; }
  const Vector3& scale() const { return scale_; }

  // For texture coordinates of ray hits on a triangle mesh (mesh space, unscaled).
  bool Triangle(int index, Vector3 corners[3], Vector2 uvs[3], bool& hasUv) const;

 private:
  struct TriangleData;
  static std::shared_ptr<const TriangleData> Triangles(const std::shared_ptr<Mesh>& mesh);
  void Build(const Collider& c, bool asHull);
  bool Rescale(const Collider& c);
  void Retire();

  btCollisionShape* top_ = nullptr;
  std::unique_ptr<btCollisionShape> owned_;  // primitive, hull, or the scaled view of bvh_
  std::unique_ptr<btBvhTriangleMeshShape> bvh_;
  // The triangles, their tree and inner-edge data, shared by every collider of the same mesh.
  std::shared_ptr<const TriangleData> triangles_;
  uint64_t builtShapeVersion_ = 0;
  const Mesh* builtMesh_ = nullptr;
  uint64_t builtMeshVersion_ = 0;
  bool builtHull_ = false;
  bool built_ = false;
  Vector3 scale_{1, 1, 1};
  Vector3 offset_{0, 0, 0};
  Vector3 centroid_{0, 0, 0};
  Vector3 meshCentre_{0, 0, 0};
  std::vector<std::unique_ptr<btCollisionShape>> retired_;
  std::vector<std::unique_ptr<btBvhTriangleMeshShape>> retiredBvh_;
  std::vector<std::shared_ptr<const TriangleData>> retiredTriangles_;
  float volume_ = 0;
  void* owner_ = nullptr;
};

}  // namespace engine
