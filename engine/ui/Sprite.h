// A sprite: a rectangle of a texture with a pivot and a pixel density, what an Image shows.
#pragma once

#include <memory>

#include "engine/math/Math.h"

namespace engine {

class Texture2D;

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Vector4 rect{0, 0, 0, 0};   // texture pixels: x, y, width, height (y up)
  Vector2 pivot{0.5f, 0.5f};  // fractions of the rectangle
  float pixelsPerUnit = 100;
};

}  // namespace engine
