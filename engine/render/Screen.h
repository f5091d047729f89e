// Size of the output the game is drawn into (the window's drawable area, or the headless
// output), in pixels. Screen points (pointer positions, UI) use these pixels, origin at the
// bottom left.
#pragma once

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace engine
