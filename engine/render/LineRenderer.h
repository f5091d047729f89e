// Draws a ribbon through a list of points. Points are in world space, or in the object's local
// space when useWorldSpace is off. The ribbon faces the camera (alignment View) or lies across
// the object's own z axis (TransformZ: turn the object to look down and the line lies flat).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class LineAlignment { View, TransformZ };

class LineRenderer : public Renderer {
 public:
  LineRenderer();

  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 1, endWidth = 1;  // metres
  float widthMultiplier = 1;
  Gradient colorGradient;
  LineAlignment alignment = LineAlignment::View;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points);

  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;

 private:
  std::vector<Vector3> WorldPoints() const;
  std::vector<Vector3> positions_;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
