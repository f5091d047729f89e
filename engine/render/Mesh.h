// CPU mesh data: what the renderer uploads, what physics builds mesh colliders from and what
// the track bends. Positions in the mesh's local space (metres). Triangles are index triples; the
// front of triangle (a, b, c) is the side cross(b − a, c − a) points to, the side its normal
// (RecalculateNormals) is on. Up to eight texture-coordinate channels; bone weights name up to
// four bones each, indexing the bind poses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

struct BoneWeight {
  std::array<int, 4> boneIndex{0, 0, 0, 0};
  std::array<float, 4> weight{0, 0, 0, 0};
};

struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void Encapsulate(const Vector3& p);
  bool Contains(const Vector3& p) const;
};

class Mesh : public Asset {
 public:
  static constexpr int kUvChannels = 8;

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::array<std::vector<Vector2>, kUvChannels> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  std::vector<BoneWeight> boneWeights;
  std::vector<Matrix4> bindposes;

  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  void RecalculateNormals();
  void Clear();
  // Grows on every change the renderer or a collider must pick up; call after editing.
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

  std::shared_ptr<Mesh> Clone() const;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
