// Plays the game through the same input path as a person: it taps the tap-to-play control,
// holds the touch area to thin the snake where the track ahead is narrow or a saw stands beside
// it, lets go before walls and bridges (a fat snake smashes them; a thin one slips under a
// bridge's deck, and its body, swelling under it, wedges there) even when a thin stretch has only
// just ended, tries the other size when the snake is stuck, and taps the next-level or restart
// control when a result screen offers it.
#pragma once

#include <vector>

#include "app/ProgressWatch.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

class LevelPrefab;

class Autopilot : public engine::FrameHook {
 public:
  // Register before the input system so its frame sees what the pilot queues.
  void OnInput() override;

  // When false the result screens are left alone (the app stops the run there).
  bool tapResultScreens = true;
  bool holding() const { return holding_; }

  // Seconds of track looked ahead of the head, at the snake's top speed.
  float lookAheadSeconds = 0.45f;
  // Metres of track behind the head still looked at: the snake stays thin until its head is this
  // far out of a narrow piece (its body is still in there).
  float narrowBehind = 1.5f;
  // Metres along the track around a saw over which the snake is kept thin: before it, after it.
  float sawBefore = 3.0f, sawAfter = 1.0f;
  // Metres before a wall or bridge from which the snake is kept fat, whatever else the track asks for.
  float wallBefore = 2.0f;
  // Seconds of game time in play without the running distance moving on after which the pilot
  // tries the other size, and for how long.
  float stuckSeconds = 3.0f, recoverSeconds = 1.5f;

 private:
  // What the pilot has seen of the location: where along the main spline its barriers (walls and
  // bridges) and saws lie.
  struct Sighting {
    std::vector<float> barriers, saws;  // m along the main spline
  };

  bool NarrowAhead() const;
  // True when a sighting lies within [from, to] m along the main spline.
  static bool Within(const std::vector<float>& at, float from, float to);
  void Look(LevelPrefab* level);
  void Press(engine::Vector2 at);
  void Release();

  // Real seconds between two taps of the pilot, and from a scene load to its first tap.
  static constexpr double kTapSpacing = 0.5;

  ProgressWatch stuck_{stuckSeconds};
  double recoverUntil_ = 0;  // game time; until then the pilot keeps the size it is trying
  bool recoverThin_ = false;
  Sighting seen_;
  engine::Ref<LevelPrefab> seenLevel_;
  bool holding_ = false;
  bool tapping_ = false;      // a tap's press went down last frame
  engine::Vector2 pointer_{0, 0};
  double nextTapAt_ = 0;      // real time: the screens' buttons are not hammered
  int loadsSeen_ = -1;        // scene loads activated when last looked
};
