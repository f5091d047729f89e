/*
 * Builds tweens for UI properties from a getter, a setter, an end value and a duration. The
 * lambdas hold a Ref instead of the raw pointer and test it on each use, so once the object is
 * gone the getter returns a default and the setter does nothing. Each tween is also given a target
 * before it is returned to the caller.
 */
#include "engine/ui/UITweens.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace Tweens {

namespace {
// Writes a single component, so an X and a Y tween can run on one rectangle together. rect must
// not be null, as its game object is read here.
TweenPtr AnchorAxis(RectTransform* rect, int axis, float end, float duration) {
  Ref<RectTransform> r = rect;
  auto t = To([r, axis] { return r ? r->anchoredPosition[axis] : 0.0f; },
              [r, axis](float v) { if (r) r->anchoredPosition[axis] = v; }, end, duration);
  t->SetTarget(rect->gameObject());
  return t;
}
}  // namespace

// Writes both components, so it competes with an AnchorPosX or AnchorPosY tween running on the
// same rectangle.
TweenPtr AnchorPos(RectTransform* rect, Vector2 end, float duration) {
  Ref<RectTransform> r = rect;
  auto t = To([r] { return r ? r->anchoredPosition : Vector2(0, 0); },
              [r](Vector2 v) { if (r) r->anchoredPosition = v; }, end, duration);
  t->SetTarget(rect->gameObject());
  return t;
}

TweenPtr AnchorPosX(RectTransform* rect, float endX, float duration) { return AnchorAxis(rect, 0, endX, duration); }
TweenPtr AnchorPosY(RectTransform* rect, float endY, float duration) { return AnchorAxis(rect, 1, endY, duration); }

TweenPtr Fade(CanvasGroup* group, float endAlpha, float duration) {
  Ref<CanvasGroup> g = group;
  auto t = To([g] { return g ? g->alpha : 0.0f; }, [g](float v) { if (g) g->alpha = v; }, endAlpha, duration);
  t->SetTarget(group);
  return t;
}

// Drives all four channels, alpha included, so a simultaneous Fade on the same graphic would fight
// over the alpha.
TweenPtr ColorTo(Graphic* graphic, const Color& end, float duration) {
  Ref<Graphic> g = graphic;
  auto t = To([g] { return g ? g->color : Color(); }, [g](Color c) { if (g) g->color = c; }, end, duration);
  t->SetTarget(graphic);
  return t;
}

// Leaves red, green and blue alone, so colour set elsewhere during the fade is kept.
TweenPtr Fade(Graphic* graphic, float endAlpha, float duration) {
  Ref<Graphic> g = graphic;
  auto t = To([g] { return g ? g->color.a : 0.0f; }, [g](float v) { if (g) g->color.a = v; }, endAlpha, duration);
  t->SetTarget(graphic);
  return t;
}

TweenPtr FillAmount(Image* image, float end, float duration) {
  Ref<Image> img = image;
  auto t = To([img] { return img ? img->fillAmount : 0.0f; }, [img](float v) { if (img) img->fillAmount = v; }, end,
              duration);
  t->SetTarget(image);
  return t;
}

}  // namespace Tweens
}  // namespace engine
