// A point on a curve with its frame: what the snake, the camera, the finish and the bent road
// read of the track. Plain value; copy freely. `curve` names the curve it was taken on and is
// only valid while that curve lives (curves are rebuilt by Spline::RefreshCurves).
#pragma once

#include "engine/math/Math.h"
#include "game/track/MeshVertex.h"

class CubicBezierCurve;

class CurveSample {
 public:
  CurveSample() = default;
  CurveSample(const engine::Vector3& location, const engine::Vector3& tangent, const engine::Vector3& up,
              const engine::Vector2& scale, float roll, float distanceInCurve, float timeInCurve,
              const CubicBezierCurve* curve);

  engine::Vector3 location{0, 0, 0};  // spline object's space
  engine::Vector3 tangent{0, 0, 1};   // unit length
  engine::Vector3 up{0, 1, 0};
  engine::Vector2 scale{1, 1};
  float roll = 0;             // degrees
  float distanceInCurve = 0;  // metres from the start of `curve`
  float timeInCurve = 0;      // curve parameter t in [0, 1]
  const CubicBezierCurve* curve = nullptr;

  // Forward along the tangent, up from `up` rolled by `roll` degrees about the world z axis.
  // Computed on first read and kept: the fields above must not change afterwards.
  const engine::Quaternion& Rotation() const;

  // Linear blend by t clamped to [0, 1]; the tangent is renormalised; the curve is a's.
  static CurveSample Lerp(const CurveSample& a, const CurveSample& b, float t);

  // The vertex of a straight mesh (x along the track, y up, z across) placed at this sample.
  // x has already chosen the sample and is dropped.
  MeshVertex GetBent(const MeshVertex& vertex) const;

  // Every field but the cached rotation, which follows from them.
  bool operator==(const CurveSample& o) const {
    return location == o.location && tangent == o.tangent && up == o.up && scale == o.scale && roll == o.roll &&
           distanceInCurve == o.distanceInCurve && timeInCurve == o.timeInCurve && curve == o.curve;
  }

 private:
  // Derived from the fields, computed on first use: a bent mesh asks for the same sample's
  // frame once per vertex of a cross-section.
  mutable engine::Quaternion rotation_{1, 0, 0, 0};
  mutable glm::mat3 bend_{1.0f};
  mutable bool rotationKnown_ = false;
  mutable bool bendKnown_ = false;
};
