/*
 * Does the rotation, angle and stepping maths that the header leaves out of line, with angles in
 * degrees at the interface. Euler builds on AngleAxis, and EulerAngles takes its result apart
 * again. Several functions catch near-zero lengths before dividing and answer with the identity,
 * zero or the target.
 */
#include "engine/math/Math.h"

namespace engine {

Color Color::Lerp(const Color& x, const Color& y, float t) {
  t = math::Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

namespace math {

// Lands exactly on target once it is within reach, so repeated calls do not swing around it.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float len = glm::length(d);
  // The kEpsilon test keeps the division below off a near-zero length.
  if (len <= maxDelta || len < kEpsilon) return target;
  return current + d / len * maxDelta;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float len = glm::length(v);
  if (len > maxLength && len > 0) return v * (maxLength / len);
  return v;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  // Rounding can give 1.0000001, for which acos is NaN.
  float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  float len = glm::length(axis);
  if (len < kEpsilon) return Quaternion(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion Euler(const Vector3& d) {
  Quaternion qx = AngleAxis(d.x, {1, 0, 0});
  Quaternion qy = AngleAxis(d.y, {0, 1, 0});
  Quaternion qz = AngleAxis(d.z, {0, 0, 1});
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // -1e-6 plus 360 rounds to 360 in a float; this brings it back to 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vector3 EulerAngles(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  // Inverse of y * x * z: read pitch from the rotated forward/up.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; m * (0,0,1) = column 2.
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees either way, y and z turn about the same line, so the other branch
  // sets z to 0 and gives y the whole turn.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  float flen = glm::length(forwardIn);
  if (flen < kEpsilon) return Quaternion(1, 0, 0, 0);
  Vector3 f = forwardIn / flen;
  Vector3 r = glm::cross(upIn, f);
  if (glm::length(r) < kEpsilon) {
    // Up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = glm::normalize(from), b = glm::normalize(to);
  float c = glm::dot(a, b);
  if (c > 1 - 1e-6f) return Quaternion(1, 0, 0, 0);
  // Opposite directions leave the cross product without length, so a half turn about some
  // perpendicular axis is taken.
  if (c < -1 + 1e-6f) {
    Vector3 axis = glm::cross(Vector3(1, 0, 0), a);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(Vector3(0, 1, 0), a);
    return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
  }
  Vector3 axis = glm::cross(a, b);
  // 1 + c with the cross product is the half-angle quaternion before scaling: at 90 degrees, w = 1
  // and an axis of length 1 give w = 0.707.
  return glm::normalize(Quaternion(1 + c, axis.x, axis.y, axis.z));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, hence fabs.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1 - 1e-7f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  float angle = Angle(from, to);
  // Also avoids dividing by a zero angle.
  if (angle == 0) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace math
}  // namespace engine
