// The pause screen of desktop play and the way into the settings: Esc (or a game controller's
// Start) opens it in any state and closes it again; losing the window's focus opens it too. While
// it is up the app hands the game no time, so nothing moves and no timed wait runs on. It offers
// resume, restart, settings and quit. It also keeps the settings button over the tap-to-play
// screen (the interface's `settingBtn`) and puts the stored settings into effect at start.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class UIPanel;
namespace engine {
class SceneObject;
}

class UIPauseMenu : public engine::Behaviour {
 public:
  engine::Ref<UIPanel> pausePanel;
  engine::Ref<UIPanel> settingsPanel;
  engine::Ref<engine::SceneObject> settingsButton;  // shown while the tap-to-play screen is
  static engine::Ref<UIPauseMenu> get;

  void Pause();
  void Resume();
  void TogglePause();
  void RestartLevel();
  void QuitGame();
  void OpenSettings();
  void CloseSettings();
  bool isPaused() const;
  bool settingsOpen() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowSettingsButton();
  long focusLosses_ = 0;
  bool settingsFromPause_ = false;
};
