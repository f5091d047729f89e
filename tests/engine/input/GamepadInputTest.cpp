// Game controller buttons through the input system: every pad feeds the same buttons, a button
// counts as held while any pad holds it, and a pad pulled out lets go of what it held.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/EngineFixture.h"

using engine::GamepadButton;
using engine::Input;
using engine::InputSystem;

namespace {

class GamepadInputTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    // The base must run first, because the next line already needs the runtime.
    EngineFixture::SetUp();
    input = &runtime().Module<InputSystem>();
  }
  InputSystem* input = nullptr;
};

TEST_F(GamepadInputTest, APressIsDownForOneFrameAndHeldUntilReleased) {
  input->QueueGamepadButton(GamepadButton::South, true);
  // Queued events only show in Input once a frame has been stepped.
  StepFrame();
  EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::East));
  // No event is queued for this frame: the press was an edge and is gone, while holding is a state
  // and stays.
  StepFrame();
  EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::South));
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::South));
  input->QueueGamepadButton(GamepadButton::South, false);
  StepFrame();
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South));
}

TEST_F(GamepadInputTest, TwoPadsHoldTogetherAndAPadPulledOutLetsGo) {
  // The last argument tells the pads apart; both feed the same button.
  input->QueueGamepadButton(GamepadButton::RightTrigger, true, 1);
  input->QueueGamepadButton(GamepadButton::RightTrigger, true, 2);
  StepFrame();
  // One pad letting go while the other holds gives no release edge, as the button as a whole never
  // came up.
  input->QueueGamepadButton(GamepadButton::RightTrigger, false, 1);
  StepFrame();
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::RightTrigger)) << "pad 2 still holds it";
  EXPECT_FALSE(Input::GetGamepadButtonUp(GamepadButton::RightTrigger));
  // No release was queued for pad 2. Its removal alone must lift the button, and the game must see
  // an ordinary release edge.
  input->QueueGamepadRemoved(2);
  StepFrame();
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::RightTrigger));
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::RightTrigger));
}

TEST_F(GamepadInputTest, LosingFocusLetsGoOfHeldButtons) {
  input->QueueGamepadButton(GamepadButton::South, true, 3);
  StepFrame();
  // Works without naming a pad, and reports the release as an edge too.
  input->QueueReleaseAll();
  StepFrame();
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::South));
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
}

}  // namespace
