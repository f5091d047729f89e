/*
 * Keeps one constrained number and mirrors it into the anchors of two optional rectangles. A press
 * or drag becomes a fraction of the slider's own rectangle and passes through SetNormalizedValue
 * to SetValue, which raises the event; Awake and the registered "value" property stay silent.
 * Writes to value_ go through Constrain and are followed by UpdateVisuals. Assigning the public
 * range or direction fields does neither, so the visuals keep their old anchors until the next
 * set.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Brings the starting value into the configured range: with minValue 5, the default 0 becomes 5
// and no event is raised.
void Slider::Awake() {
  value_ = Constrain(value_);
  UpdateVisuals();
}

float Slider::Constrain(float v) const {
  // std::clamp needs low <= high, so the bounds are sorted and a reversed range such as 10 to 0
  // still works.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float old = value_;
  SetValueWithoutNotify(v);
  // Compared after constraining, so dragging past an end, or from 2.2 to 2.4 with wholeNumbers,
  // raises nothing.
  if (value_ != old) onValueChanged.Raise(value_);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero below.
  if (maxValue == minValue) return 0;
  // The signed span handles reversed ranges: min 10, max 0, value 4 gives -6 / -10 = 0.6.
  return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(t)); }

bool Slider::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(*gameObject()); }

void Slider::UpdateVisuals() {
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float t = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    // A reversed fill grows from the far end: t = 0.25 spans anchors 0.75 to 1. The other axis
    // keeps its anchors.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
  }
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - t : t;
}

void Slider::SetFromPointer(Vector2 screen) {
  auto* rt = GetComponent<RectTransform>();
  Vector2 local;
  if (!rt || !rt->ScreenPointToLocalPoint(screen, local)) return;
  UIRect r = rt->rect();
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  float size = r.size()[axis];
  if (size <= 0) return;
  // Measured from the rectangle's lower edge, not the local origin: from -50 to 50, a point at 25
  // gives 75 / 100 = 0.75, or 0.25 once reversed.
  float t = math::Clamp01((local[axis] - r.min()[axis]) / size);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

SERPENT_REGISTER(Slider) {
  RegisterEnum<Slider::Direction>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  type.Field("minValue", &Slider::minValue);
  type.Field("maxValue", &Slider::maxValue);
  type.Field("wholeNumbers", &Slider::wholeNumbers);
  type.Field("interactable", &Slider::interactable);
  type.Field("direction", &Slider::direction);
  type.Field("fillRect", &Slider::fillRect);
  type.Field("handleRect", &Slider::handleRect);
  type.Property<float>("value", [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); });
}

}  // namespace engine
