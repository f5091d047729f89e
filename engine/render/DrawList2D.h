// What the UI hands the renderer each frame: screen-space triangles in pixels (origin at the
// bottom left of the window, y up), each batch with one texture (null: plain colour) and an
// optional clip rectangle. Canvases are drawn in order after the 3D cameras, at full window
// resolution (the 3D render scale does not apply to them).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture2D;

struct Vertex2D {
  Vector2 position;  // pixels
  Vector2 uv;
  Color color;
};

struct DrawBatch2D {
  const Texture2D* texture = nullptr;  // null: white
  bool clip = false;
  Vector4 clipRect{0, 0, 0, 0};  // x, y, width, height in pixels
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawBatch2D> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

}  // namespace engine
