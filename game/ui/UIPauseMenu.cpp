/*
 * Runs the pause menu and the settings screen: each frame it reads the keys and the count of focus
 * losses, and it keeps the application paused while either screen is open. Which screen is open is
 * read from the panels' active state, so panels and pause flag have to change together, through
 * these methods. settingsFromPause_ remembers whether closing the settings leads back to the pause
 * panel or to the game.
 */
#include "game/ui/UIPauseMenu.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "game/core/CoreController.h"
#include "game/ui/UIController.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UISettingsPanel.h"

engine::Ref<UIPauseMenu> UIPauseMenu::get;

namespace {
// A panel still animating its hide counts as shown, as its object stays active until the end.
bool Shown(const engine::Ref<UIPanel>& p) { return p && p->gameObject()->activeSelf(); }
}  // namespace

void UIPauseMenu::Awake() { get = this; }

void UIPauseMenu::Start() {
  UISettingsPanel::ApplyStored();
  // The starting count is the baseline, so focus lost before this scene does not open the menu.
  focusLosses_ = engine::Application::focusLosses();
  ShowSettingsButton();
}

void UIPauseMenu::OnDestroy() {
  // A scene load takes the menu away: the next scene starts running, not frozen behind nothing.
  if (engine::Application::paused()) engine::Application::SetPaused(false);
}

bool UIPauseMenu::isPaused() const { return Shown(pausePanel); }
bool UIPauseMenu::settingsOpen() const { return Shown(settingsPanel); }

void UIPauseMenu::Update() {
  using engine::Input;
  if (Input::GetKeyDown(engine::KeyCode::Escape) || Input::GetGamepadButtonDown(engine::GamepadButton::Start)) {
    // The same key closes the settings first and only then acts on the pause menu.
    if (settingsOpen()) CloseSettings();
    else TogglePause();
  }
  const long losses = engine::Application::focusLosses();
  // Comparing counts catches a loss that came and went between two frames. A loss while a screen
  // is open is still recorded below, so it does not pause the game after closing.
  if (losses != focusLosses_ && !isPaused() && !settingsOpen()) Pause();
  focusLosses_ = losses;
  ShowSettingsButton();
}

void UIPauseMenu::ShowSettingsButton() {
  engine::SceneObject* button = settingsButton.Get();
  if (!button) return;
  UIController* ui = UIController::get.Get();
  bool tapScreen = ui && ui->tapToPlay && ui->tapToPlay->gameObject()->activeInHierarchy();
  bool show = tapScreen && !isPaused() && !settingsOpen();
  if (button->activeSelf() != show) button->SetActive(show);
}

void UIPauseMenu::Pause() {
  if (!pausePanel) return;
  engine::Log::Info("Pause");
  engine::Application::SetPaused(true);
  if (settingsOpen()) settingsPanel->Hide();
  pausePanel->QuickShow();
}

void UIPauseMenu::Resume() {
  if (settingsOpen()) settingsPanel->Hide();
  if (isPaused()) pausePanel->Hide();
  settingsFromPause_ = false;
  if (engine::Application::paused()) engine::Log::Info("Resume");
  engine::Application::SetPaused(false);
}

void UIPauseMenu::TogglePause() {
  if (isPaused()) Resume();
  else Pause();
}

void UIPauseMenu::RestartLevel() {
  // Unpauses first, so the restart does not begin in a frozen application.
  Resume();
  if (CoreController::get) CoreController::get->RestartGame();
}

void UIPauseMenu::QuitGame() {
  engine::Log::Info("Quit");
  engine::Application::Quit();
}

void UIPauseMenu::OpenSettings() {
  if (!settingsPanel) return;
  // Has to be read before the pause panel is hidden below, after which isPaused() can be false.
  settingsFromPause_ = isPaused();
  // Nothing runs on behind the settings either.
  engine::Application::SetPaused(true);
  if (isPaused()) pausePanel->Hide();
  settingsPanel->QuickShow();
}

void UIPauseMenu::CloseSettings() {
  if (settingsOpen()) settingsPanel->Hide();
  // Going back to the pause panel keeps the pause set by OpenSettings; only a return to the game
  // lifts it.
  if (settingsFromPause_ && pausePanel) {
    pausePanel->QuickShow();
  } else {
    engine::Application::SetPaused(false);
  }
  settingsFromPause_ = false;
}

SERPENT_REGISTER(UIPauseMenu) {
  type.Field("pausePanel", &UIPauseMenu::pausePanel);
  type.Field("settingsPanel", &UIPauseMenu::settingsPanel);
  type.Field("settingsButton", &UIPauseMenu::settingsButton);
  type.Method("Pause", &UIPauseMenu::Pause);
  type.Method("Resume", &UIPauseMenu::Resume);
  type.Method("TogglePause", &UIPauseMenu::TogglePause);
  type.Method("RestartLevel", &UIPauseMenu::RestartLevel);
  type.Method("QuitGame", &UIPauseMenu::QuitGame);
  type.Method("OpenSettings", &UIPauseMenu::OpenSettings);
  type.Method("CloseSettings", &UIPauseMenu::CloseSettings);
}
