// Plays the game through the same input path as a person: it taps the tap-to-play control,
// holds the touch area to thin the snake where the track ahead is narrow and lets go before
// walls (a fat snake smashes them), and taps the next-level or restart control when a result
// screen offers it.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

class Autopilot : public engine::FrameHook {
 public:
  // Register before the input system so its frame sees what the pilot queues.
  void OnInput() override;

  // When false the result screens are left alone (the app stops the run there).
  bool tapResultScreens = true;
  bool holding() const { return holding_; }

  // Seconds of track looked ahead of the head, at the snake's top speed.
  float lookAheadSeconds = 0.45f;

 private:
  bool NarrowAhead() const;
  void Press(engine::Vector2 at);
  void Release();

  bool holding_ = false;
  bool tapping_ = false;      // a tap's press went down last frame
  engine::Vector2 pointer_{0, 0};
  double nextTapAt_ = 0;      // real time: the screens' buttons are not hammered
};
