// Small numeric helpers shared by the track code.
#pragma once

#include <charconv>
#include <string>

#include "engine/math/Math.h"

namespace track {

// Unit vector, or zero for a vector too short to have a direction (a zero-length curve, a
// direction point on its node) instead of NaNs that would spread through every sample.
inline engine::Vector3 Normalize(const engine::Vector3& v) {
  float len = glm::length(v);
  return len > 1e-5f ? v / len : engine::Vector3(0, 0, 0);
}

// Shortest text that reads back as the same float ("10", "7.0000005").
inline std::string FormatFloat(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace track
