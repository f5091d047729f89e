/*
 * Rebuilds a ribbon mesh from the stored points whenever draws are collected. WorldPoints brings
 * the points into world space and closes the loop; both bounds() and CollectDraws start from its
 * result. The vertices are therefore already in world space, and no object matrix is set on the
 * draw.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/render/LineGeometry.h"
#include "engine/render/Material.h"

namespace engine {

LineRenderer::LineRenderer() : mesh_(std::make_shared<Mesh>()) {
  mesh_->SetName("Line");
  shadowCastingMode = ShadowCastingMode::Off;
}

// Added points start at the origin, and a negative count empties the line.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count)), Vector3(0)); }

// An index out of range is ignored and does not grow the line, so SetPositionCount or SetPositions
// has to come first.
void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vector3(0);
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions_ = points; }

std::vector<Vector3> LineRenderer::WorldPoints() const {
  std::vector<Vector3> pts = positions_;
  if (!useWorldSpace)
    for (Vector3& p : pts) p = transform()->TransformPoint(p);
  // Repeating the first point draws the closing segment: a square's 4 points become 5. Two points
  // are left open, as closing them would only retrace the same segment.
  if (loop && pts.size() > 2) pts.push_back(pts.front());
  return pts;
}

Bounds LineRenderer::bounds() const {
  auto pts = WorldPoints();
  if (pts.empty()) return Bounds{transform()->position(), Vector3(0)};
  Bounds b{pts[0], Vector3(0)};
  for (const Vector3& p : pts) b.Encapsulate(p);
  // The ribbon can face in different directions, so half its wider end is added on each axis:
  // widths 1 and 2 with multiplier 1 add 1 metre.
  b.extents += Vector3(0.5f * std::max(startWidth, endWidth) * widthMultiplier);
  return b;
}

void LineRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  if (context.shadowPass && shadowCastingMode == ShadowCastingMode::Off) return;
  auto pts = WorldPoints();
  if (pts.size() < 2) return;
  std::vector<float> widths(pts.size());
  std::vector<Color> colors(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // Goes by index, not by length: 5 points get 0, 0.25, 0.5, 0.75 and 1 however they are spaced.
    // The size check above keeps the divisor at 1 or more.
    float t = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
    widths[i] = math::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
    colors[i] = colorGradient.Evaluate(t);
  }
  // TransformZ: the ribbon's face looks back along the object's forward.
  Vector3 facing = alignment == LineAlignment::TransformZ ? -transform()->forward() : Vector3(0);
  LineGeometry::BuildRibbon(pts, widths, colors, context.cameraPosition, facing, *mesh_);
  out.push_back(MakeDraw(mesh_.get()));
}


SERPENT_REGISTER(LineRenderer) {
  RegisterEnum<LineAlignment>({{"View", 0}, {"TransformZ", 1}});
  type.Base("Renderer");
  type.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  type.Field("loop", &LineRenderer::loop);
  type.Field("startWidth", &LineRenderer::startWidth);
  type.Field("endWidth", &LineRenderer::endWidth);
  type.Field("widthMultiplier", &LineRenderer::widthMultiplier);
  type.Field("alignment", &LineRenderer::alignment);
  type.Property<std::vector<Vector3>>("positions", [](LineRenderer& l, const std::vector<Vector3>& p) { l.SetPositions(p); });
  type.Property<std::vector<Color>>("colors", [](LineRenderer& l, const std::vector<Color>& c) {
    std::vector<std::pair<float, Color>> keys;
    // Three colours land at 0, 0.5 and 1; a single one goes to 0, which avoids dividing by zero.
    for (size_t i = 0; i < c.size(); ++i) keys.emplace_back(c.size() > 1 ? static_cast<float>(i) / static_cast<float>(c.size() - 1) : 0.0f, c[i]);
    l.colorGradient.SetKeys(keys);
  });
}

}  // namespace engine
