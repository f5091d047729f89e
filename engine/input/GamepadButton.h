// Buttons of a game controller, named by position (south is A on one maker's pads, cross on
// another's). The triggers count as buttons: pulled past half way they are down. Every connected
// controller feeds the same buttons, so a second pad simply adds to the first.
#pragma once

namespace engine {

enum class GamepadButton {
  South, East, West, North,
  Back, Guide, Start,
  LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftTrigger, RightTrigger,
  Count
};

}  // namespace engine
