// The frame-time readout of --show-fps: a line in the window's top-left corner with the frame
// interval, the frame rate and the main thread's CPU time per frame, averaged over a quarter
// second so it can be read. It is its own canvas, kept across scene loads, above the game's UI
// and taking no pointer input.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

class FrameTimeReadout {
 public:
  // Creates the canvas in the current runtime.
  FrameTimeReadout();
  // One frame: seconds since the last one, and its CPU milliseconds.
  void Frame(double intervalSeconds, double cpuMs);

 private:
  engine::Ref<engine::Text> text_;
  double interval_ = 0, cpu_ = 0, shownAt_ = 0;
  int frames_ = 0;
};
