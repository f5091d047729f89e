// The touch area: a rectangle of the UI, usually over the whole play view, whose `pressed` flag
// is the game's only steering input (held: the snake is thin; released: fat). It also measures a
// drag vector, which the game does not use. One instance, reached through `get`.
#pragma once

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

class UIPlayRect : public engine::Behaviour,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IDragHandler {
 public:
  float pathYOffset = 0.9f;
  bool pressed = false;
  engine::Vector2 startDragPosition{0, 0};  // window pixels, where the last press began
  static engine::Vector2 dragDirection;     // window pixels, at most handleRange long
  engine::Ref<engine::RectTransform> myRect;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Camera> cam;  // the canvas's camera in screen-space-camera mode
  engine::Vector2 input{0, 0};
  float deadzone = 0;
  float handleRange = 1;
  static engine::Ref<UIPlayRect> get;
  // The last press or drag; empty after a release.
  static std::optional<engine::PointerEventData> currentEventData;

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;
  void OnDrag(const engine::PointerEventData& eventData) override;

 protected:
  void Awake() override;
};
