// One vertex of a mesh being bent: position and normal in the source mesh's space, and its
// first-channel texture coordinate.
#pragma once

#include "engine/math/Math.h"

struct MeshVertex {
  engine::Vector3 position{0, 0, 0};
  engine::Vector3 normal{0, 0, 0};
  engine::Vector2 uv{0, 0};

  MeshVertex() = default;
  MeshVertex(const engine::Vector3& position_, const engine::Vector3& normal_,
             const engine::Vector2& uv_ = engine::Vector2(0, 0))
      : position(position_), normal(normal_), uv(uv_) {}
  bool operator==(const MeshVertex&) const = default;
};
