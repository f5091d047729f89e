// Game controllers through the window's input bridge, with SDL's virtual controller standing in
// for a real one: plugged in while the game runs it is opened, its buttons and triggers reach the
// input system, and pulled out it lets go of what it held.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/render/Window.h"
#include "engine/render/WindowInput.h"
#include "tests/support/EngineFixture.h"

using engine::GamepadButton;

namespace {

class WindowInputGamepadTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A hidden window never has the focus, and SDL holds pad events back from unfocused ones.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    engine::WindowOptions o;
    o.hidden = true;
    ASSERT_TRUE(window.Init(o));
    input = &runtime().Module<engine::InputSystem>();
    bridge = std::make_unique<engine::WindowInput>(window, *input);
  }
  void TearDown() override {
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    bridge.reset();
    window.Shutdown();
    EngineFixture::TearDown();
  }
  // Events to the bridge, then a frame to apply them.
  void Pump() {
    SDL_GameControllerUpdate();
    window.PollEvents();
    StepFrame();
  }
  engine::Window window;
  engine::InputSystem* input = nullptr;
  std::unique_ptr<engine::WindowInput> bridge;
  int device = -1;
};

TEST_F(WindowInputGamepadTest, APadPluggedInWhilePlayingIsReadAndLetsGoWhenPulledOut) {
  device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr) << "the bridge did not open the new pad";

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_TRUE(input->GetGamepadButtonDown(GamepadButton::South));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  Pump();
  EXPECT_FALSE(input->GetGamepadButton(GamepadButton::South));
  EXPECT_TRUE(input->GetGamepadButton(GamepadButton::RightTrigger)) << "a trigger pulled far is down";
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000);
  Pump();
  EXPECT_TRUE(input->GetGamepadButton(GamepadButton::RightTrigger)) << "let back a little, it stays down";

  SDL_JoystickDetachVirtual(device);
  device = -1;
  Pump();
  Pump();
  EXPECT_FALSE(input->GetGamepadButton(GamepadButton::RightTrigger));
}

}  // namespace
