// A raw pointer event as it was applied at the start of the frame, in arrival order. The UI event
// system replays these so a press and release inside one frame still make a click.
#pragma once

#include "engine/math/Math.h"

namespace engine {

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
  PointerEventType type = PointerEventType::Down;
  int pointerId = 0;      // 0: the mouse; 1 and up: touch fingers
  Vector2 position{0, 0};  // window pixels, origin bottom left, y up
};

}  // namespace engine
