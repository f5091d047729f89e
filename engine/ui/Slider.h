// A value between minValue and maxValue set by pressing or dragging along the slider's rectangle.
// The fill rectangle's anchors grow with the value and the handle's anchors follow it, so both
// stretch inside their parents. onValueChanged is raised with the new value whenever it changes.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"

namespace engine {

class RectTransform;

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); raises onValueChanged if it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  bool IsInteractable() const;

  void OnPointerDown(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;

 protected:
  void Awake() override;

 private:
  float Constrain(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vector2 screenPixels);
  float value_ = 0;
};

}  // namespace engine
