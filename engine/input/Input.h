// Static access to the input of the runtime in charge, for behaviours:
//   if (Input::GetKeyDown(KeyCode::R)) ...      // pressed this frame
//   if (Input::GetKey("left shift") && Input::GetKeyDown("w")) ...
// Mouse buttons: only button 0 (the left button) exists; it is pointer 0. Positions are window
// pixels, origin bottom left, y up. With no runtime every query reads as "nothing pressed".
#pragma once

#include <string>
#include <vector>

#include "engine/input/GamepadButton.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace engine {

class Input {
 public:
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // By name (see KeyCodeFromName); an unknown name logs an error and reads as not pressed.
  static bool GetKeyDown(const std::string& name);
  static bool GetKey(const std::string& name);
  static bool GetKeyUp(const std::string& name);
  static bool anyKeyDown();

  // Any connected game controller.
  static bool GetGamepadButtonDown(GamepadButton button);
  static bool GetGamepadButton(GamepadButton button);
  static bool GetGamepadButtonUp(GamepadButton button);

  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();

  static std::vector<Touch> touches();
  static int touchCount();
};

}  // namespace engine
