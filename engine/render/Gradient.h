// Colour along a parameter 0..1 (a particle's life, a trail's age, a line's length): keys of
// (time, colour) blended linearly, clamped outside the first and last key.
#pragma once

#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Gradient {
 public:
  Gradient() = default;
  Gradient(const Color& start, const Color& end) { SetTwoColors(start, end); }
  void SetTwoColors(const Color& start, const Color& end) { keys_ = {{0.0f, start}, {1.0f, end}}; }
  void SetKeys(std::vector<std::pair<float, Color>> keys);
  const std::vector<std::pair<float, Color>>& keys() const { return keys_; }
  Color Evaluate(float t) const;

 private:
  std::vector<std::pair<float, Color>> keys_{{0.0f, Color::White()}, {1.0f, Color::White()}};
};

}  // namespace engine
