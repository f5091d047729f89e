// Keyboard and game controller play: Space, a controller's south button or its right trigger
// held thins the snake exactly as a finger held on the touch area does (the area's own press and
// release); Enter or the south button presses the screen's main control (tap to play, next,
// retry, resume). Nothing starts to thin while the game is paused; letting go always counts.
// Register after the input system, so that this frame's keys are in.
#pragma once

#include "engine/core/Runtime.h"

class DeviceControls : public engine::FrameHook {
 public:
  void OnInput() override;
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
};
