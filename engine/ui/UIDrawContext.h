// Where graphics put their triangles: one canvas's DrawList2D. A graphic gives positions in its
// local frame (canvas units); the context maps them to window pixels and multiplies the alpha of
// the groups above. Consecutive triangles with the same texture share one batch.
#pragma once

#include "engine/math/Math.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Texture2D;

class UIDrawContext {
 public:
  // pixelsPerUnit: the canvas scale factor (window pixels per canvas unit).
  UIDrawContext(DrawList2D& list, float pixelsPerUnit) : list_(list), pixelsPerUnit_(pixelsPerUnit) {}

  // Local frame of the graphic about to draw, canvas units to window pixels.
  void SetFrame(const Matrix4& localToPixels, float alpha) {
    toPixels_ = localToPixels;
    alpha_ = alpha;
  }
  float alpha() const { return alpha_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // A local point in window pixels.
  Vector2 ToPixels(Vector2 local) const { return Vector2(toPixels_ * Vector4(local, 0, 1)); }

  // Corners in order bottom left, top left, top right, bottom right.
  void AddQuad(const Texture2D* texture, const Vector2 pos[4], const Vector2 uv[4], const Color& color);
  void AddTriangle(const Texture2D* texture, const Vector2 pos[3], const Vector2 uv[3], const Color& color);

  DrawList2D& list() { return list_; }

 private:
  uint32_t Vertex(Vector2 localPos, Vector2 uv, const Color& color);
  void Reserve(const Texture2D* texture, uint32_t indices);

  DrawList2D& list_;
  Matrix4 toPixels_{1.0f};
  float alpha_ = 1;
  float pixelsPerUnit_ = 1;
};

}  // namespace engine
