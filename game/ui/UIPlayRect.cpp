/*
 * Turns pointer events on the rectangle into a held flag and a drag vector. A press records where
 * it began, each drag measures from that point, and a release clears the flag, the vector and the
 * stored event.
 */
#include "game/ui/UIPlayRect.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

engine::Vector2 UIPlayRect::dragDirection{0, 0};
engine::Ref<UIPlayRect> UIPlayRect::get;
std::optional<engine::PointerEventData> UIPlayRect::currentEventData;

void UIPlayRect::Awake() {
  get = this;
  myRect = GetComponent<engine::RectTransform>();
  canvas = GetComponentInParent<engine::Canvas>();
  cam = nullptr;
  if (engine::Canvas* c = canvas.Get(); c && c->renderMode == engine::Canvas::RenderMode::ScreenSpaceCamera)
    cam = c->worldCamera.Get();
}

void UIPlayRect::OnPointerDown(const engine::PointerEventData& eventData) {
  currentEventData = eventData;
  pressed = true;
  startDragPosition = eventData.position;
}

void UIPlayRect::OnPointerUp(const engine::PointerEventData&) {
  currentEventData.reset();
  dragDirection = engine::Vector2(0, 0);
  pressed = false;
}

void UIPlayRect::OnDrag(const engine::PointerEventData& eventData) {
  currentEventData = eventData;
  engine::Vector2 d = eventData.position - startDragPosition;
  float len = glm::length(d);
  // A drag longer than handleRange keeps its direction and is cut to that length: with a range of
  // 1, (3, 4) has length 5 and becomes (0.6, 0.8). A zero length never reaches the division.
  dragDirection = len > handleRange && len > 0 ? d * (handleRange / len) : d;
}

SERPENT_REGISTER(UIPlayRect) {
  type.Field("pathYOffset", &UIPlayRect::pathYOffset);
  type.Field("deadzone", &UIPlayRect::deadzone);
  type.Field("handleRange", &UIPlayRect::handleRange);
}
