// A half-line in world space: what a camera's screen point becomes and what ray casts take.
// Units: metres; direction is normalised on construction.
#pragma once

#include "engine/math/Math.h"

namespace engine {

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : Vector3(0, 0, 1)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
