// Tween shortcuts for UI components, in the style of the core ones (Tweens::Scale, ...):
//   Tweens::AnchorPos(rect, {0, 0}, 0.15f)->SetUpdate(true).OnComplete(...);
// Targets: the anchored-position tweens belong to the rectangle's scene object (like the other
// transform tweens, so killing the object's tweens stops them); the others to the component
// they change. Each starts from the value at its start and dies with its target.
#pragma once

#include "engine/core/Tween.h"
#include "engine/math/Math.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

namespace Tweens {
TweenPtr AnchorPos(RectTransform* rect, Vector2 end, float duration);
TweenPtr AnchorPosX(RectTransform* rect, float endX, float duration);
TweenPtr AnchorPosY(RectTransform* rect, float endY, float duration);
TweenPtr Fade(CanvasGroup* group, float endAlpha, float duration);
// Colour of an image or a text (all four channels); Fade changes the alpha only.
TweenPtr ColorTo(Graphic* graphic, const Color& end, float duration);
TweenPtr Fade(Graphic* graphic, float endAlpha, float duration);
TweenPtr FillAmount(Image* image, float end, float duration);
}  // namespace Tweens

}  // namespace engine
