#include "game/track/CurveSample.h"

#include "game/track/TrackMath.h"

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

CurveSample::CurveSample(const Vector3& location_, const Vector3& tangent_, const Vector3& up_,
                         const engine::Vector2& scale_, float roll_, float distanceInCurve_, float timeInCurve_,
                         const CubicBezierCurve* curve_)
    : location(location_),
      tangent(tangent_),
      up(up_),
      scale(scale_),
      roll(roll_),
      distanceInCurve(distanceInCurve_),
      timeInCurve(timeInCurve_),
      curve(curve_) {}

const Quaternion& CurveSample::Rotation() const {
  if (!rotationKnown_) {
    Vector3 rolledUp = math::AngleAxis(roll, Vector3(0, 0, 1)) * up;
    Vector3 binormal = track::Normalize(glm::cross(rolledUp, tangent));
    Vector3 normal = glm::cross(tangent, binormal);
    rotation_ = math::LookRotation(tangent, normal);
    rotationKnown_ = true;
  }
  return rotation_;
}

CurveSample CurveSample::Lerp(const CurveSample& a, const CurveSample& b, float t) {
  t = math::Clamp01(t);
  // At t = 0 the tangent is a's, already unit: renormalising could move its last bit, and the
  // sample at a stored distance must equal the stored sample.
  Vector3 tangent = t == 0 ? a.tangent : track::Normalize(math::Lerp(a.tangent, b.tangent, t));
  return CurveSample(math::Lerp(a.location, b.location, t), tangent, math::Lerp(a.up, b.up, t),
                     a.scale + (b.scale - a.scale) * t, math::Lerp(a.roll, b.roll, t),
                     math::Lerp(a.distanceInCurve, b.distanceInCurve, t), math::Lerp(a.timeInCurve, b.timeInCurve, t),
                     a.curve);
}

MeshVertex CurveSample::GetBent(const MeshVertex& vertex) const {
  if (!bendKnown_) {
    // The roll about the mesh's x, then the sample's frame turned so the mesh's x runs along
    // the tangent, as one matrix.
    static const Quaternion kAlongX = math::Euler(Vector3(0, -90, 0));
    bend_ = glm::mat3_cast(Rotation() * kAlongX * math::AngleAxis(roll, Vector3(1, 0, 0)));
    bendKnown_ = true;
  }
  // The roll about x leaves x at 0: the vertex's own x is dropped, it chose the sample.
  Vector3 position(0, vertex.position.y * scale.y, vertex.position.z * scale.x);
  return MeshVertex(bend_ * position + location, bend_ * vertex.normal, vertex.uv);
}
