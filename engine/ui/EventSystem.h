// Routes pointer input to UI elements, at frame step 1 right after the input system has applied
// this frame's raw events (in their order, so a press and release inside one frame still click).
//
// A press goes to the topmost raycast-target graphic under the pointer: canvases by sort order,
// within a canvas later-drawn over earlier, skipping graphics under a group that does not block
// raycasts. From that graphic's object the event climbs to the nearest object with a handler.
// The topmost graphic takes the pointer even without a handler: nothing behind it hears the press.
// Release and drag go to the elements that got the press, wherever the pointer is; a click fires
// when the release is over the element that took the press. Each pointer (the mouse, each finger)
// is routed on its own.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/input/PointerEvent.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Graphic;
class InputSystem;
class SceneObject;

class EventSystem : public RuntimeModule, public FrameHook {
 public:
  explicit EventSystem(Runtime& runtime);
  ~EventSystem() override;

  // Raycast-target graphics under a window-pixel point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPixels) const;
  Graphic* RaycastTopmost(Vector2 screenPixels) const;
  // Whether a held pointer pressed something of the UI, and what.
  bool IsPointerOverUI(Vector2 screenPixels) const { return RaycastTopmost(screenPixels) != nullptr; }
  SceneObject* pressedObject(int pointerId) const;

  void OnInput() override;
  // One raw event; OnInput calls this for each event of the frame.
  void Process(const PointerEvent& e);

 private:
  struct PointerState {
    PointerEventData data;
    Ref<SceneObject> downTarget, upTarget, clickTarget, dragTarget;
  };

  Runtime& runtime_;
  InputSystem& input_;
  std::map<int, PointerState> pointers_;
};

}  // namespace engine
