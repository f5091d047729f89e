// What the screens offer right now: the visible, clickable controls that start the game, load the
// next level or restart, found by what their click is bound to in the level data. The autopilot
// taps them; the app reads them to know that a level's result screen is up.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class Button;
}

class ScreenButtons {
 public:
  enum class Action { StartGame, NextLevel, Restart, Resume, CloseSettings };
  struct Control {
    Action action;
    engine::Vector2 centre;  // window pixels, bottom-left origin
    engine::Button* button = nullptr;  // valid until the scene changes
  };

  // Scans the running game's buttons.
  static std::vector<Control> Visible();
  static std::optional<Control> Find(Action action);
  // The control Enter (or a game controller's south button) presses: the settings' back, the
  // pause screen's resume, else next level, restart or tap to play, whichever is up.
  static std::optional<Control> Main();
};
