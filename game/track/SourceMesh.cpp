/*
 * Prepares a mesh for bending once, in the constructor, so that bending can read finished
 * vertices, triangles and extent. Indices are checked first, then vertices are transformed, and
 * the x range is measured last because it depends on the transformed positions.
 */
#include "game/track/SourceMesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using engine::Quaternion;
using engine::Vector3;

SourceMesh::SourceMesh(std::shared_ptr<const engine::Mesh> mesh, const Vector3& translation,
                       const Quaternion& rotation, const Vector3& scale)
    : mesh_(std::move(mesh)), translation_(translation), rotation_(rotation), scale_(scale) {
  if (!mesh_) throw std::invalid_argument("A source mesh needs a mesh");
  const engine::Mesh& m = *mesh_;
  const int count = m.vertexCount();
  for (int index : m.triangles)
    if (index < 0 || index >= count)
      throw std::invalid_argument("Mesh '" + m.name() + "' has a triangle index " + std::to_string(index) +
                                  " past its " + std::to_string(count) + " vertices");

  triangles_ = m.triangles;
  // Two mirrors cancel out: scale (-1, 1, -1) keeps the order, while (-1, 1, 1) turns indices 0 1
  // 2 into 2 1 0.
  int negatives = (scale.x < 0) + (scale.y < 0) + (scale.z < 0);
  // A mirror turns faces inside out; reversing the index list flips every triangle's winding.
  if (negatives % 2 == 1) std::reverse(triangles_.begin(), triangles_.end());

  const bool rotate = rotation != Quaternion(1, 0, 0, 0);
  const bool rescale = scale != Vector3(1, 1, 1);
  const bool move = translation != Vector3(0, 0, 0);
  // A channel whose size differs from the vertex count is ignored and zeros are used, so the loop
  // can't index past it.
  const bool hasNormals = static_cast<int>(m.normals.size()) == count;
  const bool hasUv = static_cast<int>(m.uv[0].size()) == count;
  vertices_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Vector3 position = m.vertices[i];
    Vector3 normal = hasNormals ? m.normals[i] : Vector3(0, 0, 0);
    if (rotate) {
      position = rotation * position;
      normal = rotation * normal;
    }
    // Scaling follows rotation, so it acts along the rotated axes.
    if (rescale) {
      position *= scale;
      normal *= scale;
    }
    if (move) position += translation;
    vertices_.emplace_back(position, normal, hasUv ? m.uv[0][i] : engine::Vector2(0, 0));
  }

  // An empty mesh keeps both values at 0; x from -2 to 3 gives minX_ -2 and length_ 5.
  if (!vertices_.empty()) {
    float maxX = vertices_.front().position.x;
    minX_ = maxX;
    for (const MeshVertex& v : vertices_) {
      minX_ = std::min(minX_, v.position.x);
      maxX = std::max(maxX, v.position.x);
    }
    length_ = std::fabs(maxX - minX_);
  }
}
