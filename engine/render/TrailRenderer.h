// Leaves a ribbon behind its moving object: a point is recorded each frame the object has moved
// at least minVertexDistance, and points older than `time` seconds (game time) fall off the end.
// Width and colour run from the newest point (start) to the oldest (end). Records only while
// enabled and emitting; Clear forgets the path.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Gradient.h"
#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  TrailRenderer();

  float time = 5;                  // seconds a point lives
  float minVertexDistance = 0.1f;  // metres
  float startWidth = 1, endWidth = 0;
  float widthMultiplier = 1;
  Gradient colorGradient;
  bool emitting = true;

  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;

  void OnPreRender() override;
  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;

 protected:
  void OnEnable() override;

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  std::vector<Point> points_;  // oldest first
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
