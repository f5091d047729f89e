// Base of everything a canvas draws (images, texts). A graphic fills its object's rectangle; with
// raycastTarget it also takes pointer input there (and hides what lies behind it from pointers).
// The tint is set by a button or slider to show its state and multiplies into the colour.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/UIRect.h"

namespace engine {

class RectTransform;
class UIDrawContext;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  void SetTint(const Color& c) { tint_ = c; }
  const Color& tint() const { return tint_; }
  Color drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  }

  // Adds the graphic's triangles; `rect` is its rectangle in the context's local frame.
  virtual void Populate(UIDrawContext& ctx, const UIRect& rect) = 0;
  // Whether a point of the local frame takes the pointer (the whole rectangle by default).
  virtual bool Raycast(Vector2 localPoint, const UIRect& rect) const { return rect.Contains(localPoint); }

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
