// The cubic Bézier curve between two consecutive spline nodes. It keeps a table of 31 samples
// (t = 0, 1/30, ... stepped in float, then t = 1) with the distance walked along the polyline
// through them; sampling by distance and projection interpolate between stored samples, so a
// distance means the same thing everywhere (road, snake, camera).
//
// The curve listens to both nodes and recomputes its table whenever one changes, then raises
// Changed. It subscribes by address: hold it by shared_ptr, never copy it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "game/track/CurveSample.h"
#include "game/track/SplineNode.h"

class CubicBezierCurve {
 public:
  static constexpr int STEP_COUNT = 30;
  static constexpr float T_STEP = 1.0f / STEP_COUNT;  // 0.033333335 as a float

  CubicBezierCurve(std::shared_ptr<SplineNode> n1, std::shared_ptr<SplineNode> n2);
  ~CubicBezierCurve();
  CubicBezierCurve(const CubicBezierCurve&) = delete;
  CubicBezierCurve& operator=(const CubicBezierCurve&) = delete;

  // Geometry at parameter t (location and tangent unclamped; up, scale and roll clamp t to [0, 1]).
  engine::Vector3 GetLocation(float t) const;
  engine::Vector3 GetTangent(float t) const;  // unit length
  engine::Vector3 GetUp(float t) const;
  engine::Vector2 GetScale(float t) const;
  float GetRoll(float t) const;

  // Between the stored samples around t. Throws std::out_of_range unless 0 <= t <= 1.
  CurveSample GetSample(float t) const;
  // Throws std::out_of_range unless 0 <= d <= Length (metres along the curve).
  CurveSample GetSampleAtDistance(float d) const;
  // The point of the curve nearest to p (same space as the nodes).
  CurveSample GetProjectionSample(const engine::Vector3& p) const;

  // Box around the stored sample locations, a little padded: every sample taken on this curve
  // lies inside it.
  const engine::Vector3& boundsMin() const { return boundsMin_; }
  const engine::Vector3& boundsMax() const { return boundsMax_; }

  std::vector<CurveSample> samples;
  std::shared_ptr<SplineNode> n1;
  std::shared_ptr<SplineNode> n2;
  float Length = 0;  // metres, along the sample polyline
  engine::Event<> Changed;

 private:
  void ComputeSamples();
  void OnNodeChanged();

  engine::Vector3 boundsMin_{0, 0, 0};
  engine::Vector3 boundsMax_{0, 0, 0};
};
