/*
 * Turns a polyline into a flat ribbon with two vertices per point, set half a width to either
 * side, and two triangles per segment.
 */
#include "engine/render/LineGeometry.h"

namespace engine {

void LineGeometry::BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                               const std::vector<Color>& colors, const Vector3& cameraPosition,
                               const Vector3& facingNormal, Mesh& out) {
  out.vertices.clear();
  out.normals.clear();
  out.colors.clear();
  out.uv[0].clear();
  out.triangles.clear();
  size_t n = points.size();
  if (n < 2) {
    out.RecalculateBounds();
    out.MarkChanged();
    return;
  }
  float total = 0;
  std::vector<float> along(n, 0);
  // Running length: points at x = 0, 1 and 3 get 0, 1 and 3, which become u = 0, 1/3 and 1 below.
  for (size_t i = 1; i < n; ++i) along[i] = total += glm::length(points[i] - points[i - 1]);
  const bool fixed = glm::length(facingNormal) > 1e-6f;
  Vector3 lastSide(1, 0, 0);
  for (size_t i = 0; i < n; ++i) {
    // Runs from the previous point to the next, clamped at the ends, so a corner gets a direction
    // between its two segments.
    Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    if (glm::length(tangent) < 1e-9f) tangent = Vector3(0, 0, 1);
    tangent = glm::normalize(tangent);
    Vector3 facing = fixed ? facingNormal : cameraPosition - points[i];
    Vector3 side = glm::cross(facing, tangent);
    // Where the line points straight along the facing the cross product vanishes, so the previous
    // point's side is reused instead of normalising zero.
    side = glm::length(side) > 1e-9f ? glm::normalize(side) : lastSide;
    lastSide = side;
    float half = 0.5f * (i < widths.size() ? widths[i] : 1.0f);
    Color c = i < colors.size() ? colors[i] : Color::White();
    Vector3 normal = glm::normalize(fixed ? facingNormal : facing + Vector3(1e-9f));
    out.vertices.push_back(points[i] - side * half);
    out.vertices.push_back(points[i] + side * half);
    out.normals.push_back(normal);
    out.normals.push_back(normal);
    out.colors.push_back(c);
    out.colors.push_back(c);
    float u = total > 0 ? along[i] / total : 0;
    out.uv[0].push_back({u, 0});
    out.uv[0].push_back({u, 1});
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    // Point i owns vertices 2i and 2i + 1, so segment 1 yields (2, 4, 3) and (3, 4, 5).
    int a = static_cast<int>(i * 2), b = a + 1, c = a + 2, d = a + 3;
    // side = facing × tangent, so cross(c − a, b − a) ∝ tangent × side points along `facing`.
    out.triangles.insert(out.triangles.end(), {a, c, b, b, c, d});
  }
  out.RecalculateBounds();
  out.MarkChanged();
}

}  // namespace engine
