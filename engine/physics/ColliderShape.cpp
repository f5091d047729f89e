/*
 * Builds and sizes the Bullet shape of one collider. Update compares the collider with what was
 * last built: a difference in parameters, mesh or hull choice goes through Retire and Build, a
 * change of scale alone through Rescale. Primitives are made at unit size and sized by local
 * scaling; a scaled triangle mesh is a view over data shared between colliders. Replaced shapes
 * live until DropRetired, so when Update returns true the caller must switch its collision object
 * to get() first.
 */
#include "engine/physics/ColliderShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
// Floor for sizes, in metres. btBoxShape and btCapsuleShape divide by their old scaling when given
// a new one, so a zero would spoil the next rescale.
constexpr float kMinSize = 1e-4f;
constexpr float kPi = 3.14159265358979f;
// Bullet keeps a thin skin around convex shapes for robust contacts; inside boxes, outside
// hulls. Small shapes get a thinner one so they keep their size.
constexpr float kBoxMargin = 0.04f;
constexpr float kHullMargin = 0.01f;
// Hulls with more points than this are simplified: the support function is linear in points.
constexpr int kHullPointLimit = 64;

float MaxComponent(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }

void ScaleBox(btBoxShape& box, const Vector3& full) {
  Vector3 f = glm::max(full, Vector3(kMinSize));
  box.setLocalScaling(ToBt(f));  // unit box: the scaling is the full size
  // The margin is a fifth of the smallest half size, at most 0.04. A 1 m cube gets min(0.04, 0.1)
  // = 0.04; a box 0.1 m thick gets 0.05 * 0.2 = 0.01.
  float minHalf = std::min(f.x, std::min(f.y, f.z)) * 0.5f;
  box.setMargin(std::min(kBoxMargin, minHalf * 0.2f));
}

// Bullet keeps a capsule's radius in the two cross axes and its half height in the long one, so
// for the unit capsule the scaling is simply those sizes. The half height is floored because it
// may come in as zero or negative.
void CapsuleScaling(int axis, float radius, float halfHeight, btVector3& out) {
  out = btVector3(radius, radius, radius);
  out[axis] = std::max(halfHeight, kMinSize);
}
}  // namespace

// A mesh's triangles as Bullet reads them, with the tree over them and the inner-edge data that
// keeps contacts smooth across shared edges. Building the last two is most of the cost of a
// triangle-mesh collider; a mesh that several colliders use (a road and the hidden copy the
// surface painter casts its rays at) has them built once.
struct ColliderShape::TriangleData {
  // Weak, so cached data does not keep a mesh alive.
  std::weak_ptr<const Mesh> mesh;
  uint64_t meshVersion = 0;
  std::vector<float> positions;
  std::vector<int> indices;
  std::vector<Vector2> uv0;
  int dropped = 0;  // triangles with indices out of range
  // Holds raw pointers into positions and indices, so neither may change once this is made.
  // Declared after them, it is destroyed before them.
  std::unique_ptr<btTriangleIndexVertexArray> arrays;
  std::unique_ptr<btOptimizedBvh> tree;
  std::unique_ptr<btTriangleInfoMap> edges;
};

// Destroying the unique_ptr members needs complete types, and the header forward-declares
// btBvhTriangleMeshShape, so both are defined here where the Bullet headers are included.
ColliderShape::ColliderShape() = default;
ColliderShape::~ColliderShape() = default;

// Dependents go first: scaled views, then the mesh shapes they wrap, then the triangle data those
// point into.
void ColliderShape::DropRetired() {
  retired_.clear();
  retiredBvh_.clear();
  retiredTriangles_.clear();
}

// The triangle data is retired along with its shape, which has just raw pointers to the arrays,
// tree and edges. With top_ cleared, get() gives null if the next Build finds nothing to make.
void ColliderShape::Retire() {
  if (owned_) retired_.push_back(std::move(owned_));
  if (bvh_) retiredBvh_.push_back(std::move(bvh_));
  if (triangles_) retiredTriangles_.push_back(std::move(triangles_));
  top_ = nullptr;
}

// Scale and the choice between hull and triangles are not looked at here; Update compares those.
bool ColliderShape::Stale(const Collider& c) const {
  if (!built_ || c.shapeVersion() != builtShapeVersion_) return true;
  if (c.kind() != Collider::Kind::Mesh) return false;
  const Mesh* mesh = static_cast<const MeshCollider&>(c).sharedMesh().get();
  return mesh != builtMesh_ || (mesh && mesh->version() != builtMeshVersion_);
}

bool ColliderShape::Update(const Collider& c, const Vector3& lossyScale, bool asHull, void* owner) {
  Vector3 s = glm::abs(lossyScale);
  const Mesh* mesh = nullptr;
  bool hull = false;
  if (c.kind() == Collider::Kind::Mesh) {
    auto& mc = static_cast<const MeshCollider&>(c);
    mesh = mc.sharedMesh().get();
    hull = mc.convex() || asHull;
  }
  // Set before any building, because Build and Rescale stamp it on the shapes they make.
  owner_ = owner;
  bool rebuild = !built_ || c.shapeVersion() != builtShapeVersion_ || mesh != builtMesh_ ||
                 (mesh && mesh->version() != builtMeshVersion_) || hull != builtHull_;
  if (rebuild) {
    btCollisionShape* before = top_;
    Retire();
    scale_ = s;
    Build(c, hull);
    builtShapeVersion_ = c.shapeVersion();
    builtMesh_ = mesh;
    builtMeshVersion_ = mesh ? mesh->version() : 0;
    builtHull_ = hull;
    built_ = true;
    if (top_) top_->setUserPointer(owner_);
    // False only when there was no shape before and there is none now, such as a MeshCollider
    // still without a mesh.
    return before != nullptr || top_ != nullptr;
  }
  if (s == scale_) return false;
  scale_ = s;
  return Rescale(c);
}

void ColliderShape::Build(const Collider& c, bool asHull) {
  switch (c.kind()) {
    case Collider::Kind::Box:
      owned_ = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      break;
    case Collider::Kind::Sphere:
      // With radius 1 the local scaling is the radius itself.
      owned_ = std::make_unique<btSphereShape>(1.0f);
      break;
    case Collider::Kind::Capsule: {
      int axis = static_cast<const CapsuleCollider&>(c).direction();
      // Bullet's capsule height runs between the centres of the two end spheres, so 2 means a half
      // height of 1, which CapsuleScaling relies on.
      if (axis == 0) owned_ = std::make_unique<btCapsuleShapeX>(1.0f, 2.0f);
      else if (axis == 2) owned_ = std::make_unique<btCapsuleShapeZ>(1.0f, 2.0f);
      else owned_ = std::make_unique<btCapsuleShape>(1.0f, 2.0f);
      break;
    }
    case Collider::Kind::Mesh: {
      auto& mc = static_cast<const MeshCollider&>(c);
      const std::shared_ptr<Mesh>& mesh = mc.sharedMesh();
      if (!mesh || mesh->vertices.empty()) break;
      Bounds b;
      // Starts the box at a real vertex, so the default centre is not taken in as if it were a
      // point of the mesh.
      b.center = mesh->vertices[0];
      for (const Vector3& v : mesh->vertices) b.Encapsulate(v);
      meshCentre_ = b.center;
      if (asHull) {
        if (mesh->vertices.size() < 4) {
          Log::Warning("MeshCollider on '" + c.name() + "': mesh '" + mesh->name() +
                           "' has fewer than 4 vertices, no convex hull can be made",
                       &c);
          break;
        }
        auto hullShape = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds, which would otherwise be worked out again for each
        // point added; recalcLocalAabb does it once at the end.
        for (const Vector3& v : mesh->vertices) hullShape->addPoint(ToBt(v), false);
        hullShape->recalcLocalAabb();
        // The count is of vertices added, duplicates included: a cube with 24 vertices stays as it
        // is, while 65 or more go through btShapeHull, which samples the hull in a fixed set of
        // directions and can lose small details. The points are copied into `reduced` before the
        // assignment frees the hull that the simplifier refers to.
        if (hullShape->getNumPoints() > kHullPointLimit) {
          btShapeHull simplifier(hullShape.get());
          simplifier.buildHull(0);
          auto reduced = std::make_unique<btConvexHullShape>();
          for (int i = 0; i < simplifier.numVertices(); ++i) reduced->addPoint(simplifier.getVertexPointer()[i], false);
          reduced->recalcLocalAabb();
          hullShape = std::move(reduced);
        }
        hullShape->setMargin(kHullMargin);
        owned_ = std::move(hullShape);
        break;
      }
      triangles_ = Triangles(mesh);
      const TriangleData& t = *triangles_;
      if (t.dropped > 0)
        Log::Warning("MeshCollider on '" + c.name() + "': mesh '" + mesh->name() + "' has " + std::to_string(t.dropped) +
                         " triangles with vertex indices out of range; they are left out",
                     &c);
      if (t.indices.empty()) {
        Log::Warning("MeshCollider on '" + c.name() + "': mesh '" + mesh->name() + "' has no triangles", &c);
        // Leaves no shape, and makes Triangle answer false.
        triangles_.reset();
        break;
      }
      // A shape of this collider's own (its user pointer names the collider) over the shared tree.
      bvh_ = std::make_unique<btBvhTriangleMeshShape>(t.arrays.get(), true, false);
      // The shape was made without a tree (its last argument is false), so it needs this one
      // before any query. It does not own the tree, so triangles_ has to live as long as bvh_.
      bvh_->setOptimizedBvh(t.tree.get());
      bvh_->setTriangleInfoMap(t.edges.get());
      bvh_->setUserPointer(owner_);
      break;
    }
  }
  // A triangle mesh gets its top_ in Rescale, which chooses between the bare shape and a scaled
  // view.
  if (owned_ && !bvh_) top_ = owned_.get();
  Rescale(c);
}

// Applies scale_ to the current shape and refreshes offset, centroid and volume. Returns true only
// when a triangle mesh got another top_ object; the other kinds are changed in place.
bool ColliderShape::Rescale(const Collider& c) {
  const Vector3& s = scale_;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& bc = static_cast<const BoxCollider&>(c);
      Vector3 full = bc.size() * s;
      ScaleBox(static_cast<btBoxShape&>(*owned_), full);
      offset_ = centroid_ = bc.center() * s;
      // Uses the same floor as ScaleBox, so a flat box still has some volume: size (1, 0, 1) gives
      // 0.0001 m^3.
      volume_ = std::max(full.x, kMinSize) * std::max(full.y, kMinSize) * std::max(full.z, kMinSize);
      return false;
    }
    case Collider::Kind::Sphere: {
      auto& sc = static_cast<const SphereCollider&>(c);
      // A sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 3, 2)
      // gives 1.5.
      float r = std::max(sc.radius() * MaxComponent(s), kMinSize);
      owned_->setLocalScaling(btVector3(r, r, r));
      offset_ = centroid_ = sc.center() * s;
      volume_ = 4.0f / 3.0f * kPi * r * r * r;
      return false;
    }
    case Collider::Kind::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      int axis = cc.direction();
      // The larger of the two cross scales. For a capsule along y (axis 1) at scale (1, 2, 3) that
      // is max(s[2], s[0]) = 3.
      float radiusScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(cc.radius() * radiusScale, kMinSize);
      // Half the straight part, without the round ends: height 2 and radius 0.5 give 1 - 0.5 =
      // 0.5. It is negative when the height is less than the diameter, and the volume then counts
      // the sphere alone.
      float half = cc.height() * s[axis] * 0.5f - r;
      btVector3 scaling;
      CapsuleScaling(axis, r, half, scaling);
      owned_->setLocalScaling(scaling);
      offset_ = centroid_ = cc.center() * s;
      volume_ = kPi * r * r * 2.0f * std::max(half, 0.0f) + 4.0f / 3.0f * kPi * r * r * r;
      return false;
    }
    case Collider::Kind::Mesh: {
      // Mesh vertices are already in the object's frame, so the shape itself needs no shift.
      offset_ = Vector3(0);
      centroid_ = meshCentre_ * s;
      if (bvh_) {
        // A triangle mesh is a surface and counts as having no volume.
        volume_ = 0;
        btCollisionShape* before = top_;
        // Just the scaled view is retired; bvh_ stays in use under the next one.
        if (top_ && top_ != bvh_.get()) retired_.push_back(std::move(owned_));
        if (s == Vector3(1)) {
          top_ = bvh_.get();
        } else {
          // Scaling bvh_ itself would scale the shared arrays for other colliders of this mesh and
          // make Bullet rebuild the tree. A view leaves both alone.
          owned_ = std::make_unique<btScaledBvhTriangleMeshShape>(bvh_.get(), ToBt(s));
          top_ = owned_.get();
        }
        top_->setUserPointer(owner_);
        // The old view is still alive in retired_, so a new one cannot have its address and the
        // comparison holds.
        return top_ != before;
      }
      if (owned_) {
        owned_->setLocalScaling(ToBt(glm::max(s, Vector3(kMinSize))));
        btVector3 lo, hi;
        owned_->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        // An estimate, not the true hull volume: half the bounding box, so a hull whose box is 2 x
        // 1 x 1 m counts as 1 m^3.
        volume_ = std::max(ext.x() * ext.y() * ext.z() * 0.5f, kMinSize);
        top_ = owned_.get();
        top_->setUserPointer(owner_);
      }
      return false;
    }
  }
  return false;
}

bool ColliderShape::Triangle(int index, Vector3 corners[3], Vector2 uvs[3], bool& hasUv) const {
  if (!triangles_) return false;
  const TriangleData& t = *triangles_;
  // Triangle 1 reads entries 3 to 5, so it needs at least 6 indices. On failure the outputs are
  // left untouched.
  if (index < 0 || static_cast<size_t>(index) * 3 + 2 >= t.indices.size()) return false;
  hasUv = !t.uv0.empty();
  for (int k = 0; k < 3; ++k) {
    int v = t.indices[static_cast<size_t>(index) * 3 + static_cast<size_t>(k)];
    corners[k] = Vector3(t.positions[static_cast<size_t>(v) * 3], t.positions[static_cast<size_t>(v) * 3 + 1],
                         t.positions[static_cast<size_t>(v) * 3 + 2]);
    uvs[k] = hasUv ? t.uv0[static_cast<size_t>(v)] : Vector2(0);
  }
  return true;
}

// Returns the data for this mesh at its present version, building it when no collider holds it.
// The cache has weak pointers, so the data goes away with its last user.
std::shared_ptr<const ColliderShape::TriangleData> ColliderShape::Triangles(const std::shared_ptr<Mesh>& mesh) {
  // Live triangle data by mesh; an entry whose mesh or data has gone is dropped when next met.
  static auto& cache = *new std::map<const Mesh*, std::weak_ptr<const TriangleData>>();
  if (auto found = cache.find(mesh.get()); found != cache.end()) {
    auto known = found->second.lock();
    // The key is a bare address, which a new mesh can reuse after the old one is freed, so the
    // mesh is checked as well as the version. Colliders holding data of an older version keep it
    // until they rebuild.
    if (known && known->mesh.lock() == mesh && known->meshVersion == mesh->version()) return known;
    cache.erase(found);
  }
  auto t = std::make_shared<TriangleData>();
  t->mesh = mesh;
  t->meshVersion = mesh->version();
  const int n = mesh->vertexCount();
  t->positions.reserve(static_cast<size_t>(n) * 3);
  for (const Vector3& v : mesh->vertices) {
    t->positions.push_back(v.x);
    t->positions.push_back(v.y);
    t->positions.push_back(v.z);
  }
  // One or two indices left over at the end are ignored: 7 indices make two triangles.
  for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
    int a = mesh->triangles[i], b = mesh->triangles[i + 1], c = mesh->triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++t->dropped;
      // Keep the numbering of the mesh's triangles: a degenerate stand-in never collides.
      a = b = c = 0;
    }
    t->indices.push_back(a);
    t->indices.push_back(b);
    t->indices.push_back(c);
  }
  if (!t->indices.empty()) {
    // Kept only with one coordinate per vertex, since Triangle looks them up by vertex index;
    // otherwise hasUv comes out false.
    if (static_cast<int>(mesh->uv[0].size()) == n) t->uv0 = mesh->uv[0];
    t->arrays = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(t->indices.size() / 3), t->indices.data(),
                                                             static_cast<int>(3 * sizeof(int)), n, t->positions.data(),
                                                             static_cast<int>(3 * sizeof(float)));
    // Built as the shape itself would build it, over the mesh's own bounds.
    btBvhTriangleMeshShape first(t->arrays.get(), true, false);
    t->tree = std::make_unique<btOptimizedBvh>();
    t->tree->build(t->arrays.get(), true, first.getLocalAabbMin(), first.getLocalAabbMax());
    // The edge pass finds neighbouring triangles through the shape's tree, so the tree has to be
    // set first. `first` does not own it, and the tree outlives this block.
    first.setOptimizedBvh(t->tree.get());
    t->edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(&first, t->edges.get());
  }
  // Sweeps out entries whose data is gone. Live ones stay, so 256 is not a hard limit.
  if (cache.size() > 256)
    std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
  cache[mesh.get()] = t;
  return t;
}

}  // namespace engine
