// A mesh prepared for bending: its vertices turned, scaled and moved once, and the extent along
// x that the bender maps onto distance. A value; building it copies what it needs of the mesh
// (the texture coordinates are read from the mesh itself when bending).
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "game/track/MeshVertex.h"

class SourceMesh {
 public:
  SourceMesh() = default;  // nothing to bend
  // Throws std::invalid_argument for a missing mesh or triangles that index past its vertices.
  explicit SourceMesh(std::shared_ptr<const engine::Mesh> mesh,
                      const engine::Vector3& translation = engine::Vector3(0, 0, 0),
                      const engine::Quaternion& rotation = engine::Quaternion(1, 0, 0, 0),
                      const engine::Vector3& scale = engine::Vector3(1, 1, 1));

  const std::shared_ptr<const engine::Mesh>& mesh() const { return mesh_; }
  const engine::Vector3& translation() const { return translation_; }
  const engine::Quaternion& rotation() const { return rotation_; }
  const engine::Vector3& scale() const { return scale_; }

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  // Reversed when an odd number of scale components is negative, so faces keep facing out.
  const std::vector<int>& triangles() const { return triangles_; }
  float MinX() const { return minX_; }      // smallest transformed x
  float Length() const { return length_; }  // transformed extent along x (metres)

 private:
  std::shared_ptr<const engine::Mesh> mesh_;
  engine::Vector3 translation_{0, 0, 0};
  engine::Quaternion rotation_{1, 0, 0, 0};
  engine::Vector3 scale_{1, 1, 1};
  std::vector<MeshVertex> vertices_;
  std::vector<int> triangles_;
  float minX_ = 0;
  float length_ = 0;
};
