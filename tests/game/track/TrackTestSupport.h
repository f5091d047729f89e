// Shared builders for the track tests: splines from node lists and flat strip meshes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"
#include "game/track/Spline.h"

namespace tracktest {

using engine::Vector3;

struct NodeSpec {
  Vector3 position;
  Vector3 direction;
};

inline std::shared_ptr<SplineNode> Node(const Vector3& position, const Vector3& direction) {
  return std::make_shared<SplineNode>(position, direction);
}

inline Spline* MakeSpline(const std::vector<NodeSpec>& specs, const std::string& name = "spline") {
  Spline* s = engine::CreateObject(name)->AddComponent<Spline>();
  for (const NodeSpec& n : specs) s->nodes.push_back(Node(n.position, n.direction));
  s->RefreshCurves();
  return s;
}

// Straight along +z from z = 0 in curves of the given lengths (arms of a third of each curve).
inline Spline* StraightSpline(const std::vector<float>& curveLengths, const std::string& name = "straight") {
  std::vector<NodeSpec> specs;
  float z = 0;
  specs.push_back({Vector3(0, 0, 0), Vector3(0, 0, curveLengths.front() / 3)});
  for (float len : curveLengths) {
    z += len;
    specs.push_back({Vector3(0, 0, z), Vector3(0, 0, z + len / 3)});
  }
  return MakeSpline(specs, name);
}

// A flat strip along x from 0 to `length`, `rows` quads long, `width` wide across z, facing +y.
inline std::shared_ptr<engine::Mesh> StripMesh(float length, int rows, float width = 1) {
  auto m = std::make_shared<engine::Mesh>();
  m->SetName("strip");
  for (int r = 0; r <= rows; ++r) {
    float x = length * static_cast<float>(r) / static_cast<float>(rows);
    for (float z : {-width / 2, width / 2}) {
      m->vertices.push_back(Vector3(x, 0, z));
      m->normals.push_back(Vector3(0, 1, 0));
      m->uv[0].push_back(engine::Vector2(x / length, z > 0 ? 1.0f : 0.0f));
      m->uv[1].push_back(engine::Vector2(static_cast<float>(r), 0));
    }
  }
  for (int r = 0; r < rows; ++r) {
    int a = 2 * r, b = a + 1, c = a + 2, d = a + 3;
    m->triangles.insert(m->triangles.end(), {a, b, c, b, d, c});
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace tracktest
