// What the screens offer right now: the visible, clickable controls that start the game, load the
// next level or restart, found by what their click is bound to in the level data. The autopilot
// taps them; the app reads them to know that a level's result screen is up.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/Math.h"

class ScreenButtons {
 public:
  enum class Action { StartGame, NextLevel, Restart };
  struct Control {
    Action action;
    engine::Vector2 centre;  // window pixels, bottom-left origin
  };

  // Scans the running game's buttons.
  static std::vector<Control> Visible();
  static std::optional<Control> Find(Action action);
};
