// A coloured rectangle, optionally textured with a sprite (a texture, or a rectangle of one).
// Filled images show only part of the rectangle: fillAmount 0..1 of it, swept horizontally,
// vertically or round the centre (radial 360).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Texture2D;

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left.
  std::shared_ptr<Texture2D> sprite;
  Vector4 spriteRect{0, 0, 0, 0};  // texture pixels: x, y, width, height (y up); empty: the whole texture
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;

  // Shows `s`: its texture and rectangle.
  void SetSprite(const Sprite& s) {
    sprite = s.texture;
    spriteRect = s.rect;
  }
  // Size delta set to the sprite's size in pixels (for centred anchors).
  void SetNativeSize();

  void Populate(UIDrawContext& ctx, const UIRect& rect) override;

 private:
  // The drawn rectangle (after preserveAspect) and the sprite's uv rectangle.
  UIRect DrawRect(const UIRect& rect) const;
  void UvRect(Vector2& uvMin, Vector2& uvMax) const;
  void PopulateRadial(UIDrawContext& ctx, const UIRect& r, Vector2 uvMin, Vector2 uvMax, const Color& c);
};

}  // namespace engine
