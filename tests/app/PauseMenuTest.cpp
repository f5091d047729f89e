// The pause screen of the shipped game: Esc (or a pad's Start) opens and closes it, losing the
// window's focus opens it, Esc inside the settings goes back to it, and the settings button over
// the tap-to-play screen is shown only there.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPauseMenu.h"
#include "tests/support/GameFixture.h"

namespace {

class PauseMenuTest : public testsupport::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine::Application::Reset();
    StartGame();
    StepFrames(3);
    menu = UIPauseMenu::get.Get();
  }
  void TearDown() override {
    GameFixture::TearDown();
    engine::Application::Reset();
  }
  bool Paused() { return engine::Application::paused() && menu->isPaused(); }
  UIPauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, EscOpensThePauseScreenAndASecondEscGoesOn) {
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->settingsButton->activeSelf()) << "the settings button sits on the tap-to-play screen";
  PressKey(engine::KeyCode::Escape);
  EXPECT_TRUE(Paused());
  EXPECT_FALSE(menu->settingsButton->activeSelf());
  EXPECT_FALSE(engine::Application::quitRequested()) << "Esc no longer quits at once";
  StepFrame();
  PressKey(engine::KeyCode::Escape);
  EXPECT_FALSE(engine::Application::paused());
  EXPECT_FALSE(menu->isPaused());
  auto& input = runtime().Module<engine::InputSystem>();
  input.QueueGamepadButton(engine::GamepadButton::Start, true);
  StepFrame();
  EXPECT_TRUE(Paused()) << "a pad's Start pauses too";
}

TEST_F(PauseMenuTest, LosingFocusPausesAndEscInTheSettingsGoesBackToThePause) {
  ASSERT_NE(menu, nullptr);
  engine::Application::SetFocused(false);
  StepFrame();
  EXPECT_TRUE(Paused());
  engine::Application::SetFocused(true);
  StepFrame();
  EXPECT_TRUE(Paused()) << "coming back does not resume by itself";
  menu->Resume();
  StepFrame();
  // Lost and back between two frames, as a minimised window that runs none.
  engine::Application::SetFocused(false);
  engine::Application::SetFocused(true);
  StepFrame();
  EXPECT_TRUE(Paused());
  menu->OpenSettings();
  EXPECT_TRUE(menu->settingsOpen());
  EXPECT_FALSE(menu->isPaused());
  EXPECT_TRUE(engine::Application::paused());
  PressKey(engine::KeyCode::Escape);
  EXPECT_FALSE(menu->settingsOpen());
  EXPECT_TRUE(Paused());
  menu->QuitGame();
  EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(PauseMenuTest, RestartFromThePauseReloadsTheLevelRunning) {
  ASSERT_NE(menu, nullptr);
  CoreController::get->StartGame();
  menu->Pause();
  menu->RestartLevel();
  EXPECT_FALSE(engine::Application::paused());
  StepFrames(3);
  EXPECT_EQ(CoreController::gameState, EGameState::Menu);
  ASSERT_TRUE(UIPauseMenu::get);
  EXPECT_FALSE(UIPauseMenu::get->isPaused());
}

}  // namespace
