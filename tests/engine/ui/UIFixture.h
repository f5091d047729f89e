// A running engine with a UI canvas at the 1080 x 1920 reference resolution, drawn into a null
// render output of a chosen window size, and helpers to build rectangles and press pointers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace uitest {

using engine::Vector2;

// Every pointer callback it gets, in order.
class PointerRecorder : public engine::Behaviour,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IDragHandler {
 public:
  struct Call {
    std::string kind;
    int pointerId;
    Vector2 position, delta;
  };
  std::vector<Call> calls;
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& c : calls) n += c.kind == kind;
    return n;
  }
  void OnPointerDown(const engine::PointerEventData& e) override { calls.push_back({"down", e.pointerId, e.position, e.delta}); }
  void OnPointerUp(const engine::PointerEventData& e) override { calls.push_back({"up", e.pointerId, e.position, e.delta}); }
  void OnPointerClick(const engine::PointerEventData& e) override { calls.push_back({"click", e.pointerId, e.position, e.delta}); }
  void OnDrag(const engine::PointerEventData& e) override { calls.push_back({"drag", e.pointerId, e.position, e.delta}); }
};

class UIFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SetWindow(540, 960);
    input = &runtime().Module<engine::InputSystem>();
    canvas = MakeCanvas("Canvas", 0);
  }

  void SetWindow(int w, int h) { engine::RenderSystem::Current()->SetBackend(std::make_unique<engine::NullBackend>(w, h)); }

  engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder) {
    engine::SceneObject* o = runtime().CreateObject(name);
    o->AddComponent<engine::CanvasScaler>();
    auto* c = o->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // A rectangle under `parent` (the canvas when null), centred anchors unless told.
  engine::RectTransform* MakeRect(const std::string& name, Vector2 pos, Vector2 size, engine::Transform* parent = nullptr,
                                  Vector2 anchorMin = {0.5f, 0.5f}, Vector2 anchorMax = {0.5f, 0.5f},
                                  Vector2 pivot = {0.5f, 0.5f}) {
    engine::SceneObject* o = runtime().CreateObject(name, parent ? parent : canvas->transform());
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  engine::Image* MakeImage(const std::string& name, Vector2 pos, Vector2 size, engine::Transform* parent = nullptr) {
    return MakeRect(name, pos, size, parent)->gameObject()->AddComponent<engine::Image>();
  }

  // Canvas units (reference pixels from the bottom left) to window pixels.
  Vector2 ToScreen(Vector2 canvasPoint) const { return canvasPoint * canvas->scaleFactor(); }
  // A point relative to the canvas centre, in canvas units, as a window pixel.
  Vector2 AtCentre(Vector2 offset) const { return ToScreen(canvas->size() * 0.5f + offset); }

  void Down(int id, Vector2 offset) { input->QueuePointerDown(id, AtCentre(offset)); }
  void Move(int id, Vector2 offset) { input->QueuePointerMove(id, AtCentre(offset)); }
  void Up(int id, Vector2 offset) { input->QueuePointerUp(id, AtCentre(offset)); }

  engine::InputSystem* input = nullptr;
  engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
