// An axis-aligned rectangle in UI space: position of its bottom-left corner and its size, in
// canvas units (or pixels where a name says so), y up.
#pragma once

#include "engine/math/Math.h"

namespace engine {

struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;

  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const UIRect&) const = default;
};

}  // namespace engine
