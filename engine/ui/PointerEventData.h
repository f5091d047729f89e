// What a pointer handler is told. Positions are window pixels, origin bottom left, y up.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  int pointerId = 0;           // 0: the mouse; 1 and up: touch fingers
  Vector2 position{0, 0};      // now
  Vector2 pressPosition{0, 0}; // where the press began
  Vector2 delta{0, 0};         // since the previous event of this pointer
  Ref<SceneObject> pointerPress;  // the object that took the press, if any
};

}  // namespace engine
