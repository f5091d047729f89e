// One finger on the screen as the frame sees it. Positions in window pixels, origin at the
// bottom left, y up.
#pragma once

#include "engine/math/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;  // the pointer id, 1 and up (0 is the mouse)
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};  // since the previous frame
  Vector2 pressPosition{0, 0};  // where the finger came down
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
