// One shared poly-line for showing casts: made from the "LineRenderer" template of the resource
// folder on first use, looking straight down. No instance is needed.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class LineRenderer;
}

class LineCastManager {
 public:
  static engine::Ref<engine::LineRenderer> m_lineRenderer;

  // Draws the line through `points`, in order, `radius` × 1.4 wide.
  static void DrawLine(const std::vector<engine::Vector3>& points, float radius);
  static void ClearLineCasts();
};
