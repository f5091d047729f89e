// Builds the flat ribbon that trail and line renderers draw: a strip through points with a width
// and colour at each, facing the camera (or a fixed normal). Front faces point at the viewer.
#pragma once

#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class LineGeometry {
 public:
  // facingNormal zero: each point faces the camera at cameraPosition. Widths in metres; uv.x
  // runs 0..1 along the strip.
  static void BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                          const std::vector<Color>& colors, const Vector3& cameraPosition,
                          const Vector3& facingNormal, Mesh& out);
};

}  // namespace engine
