// The interface's single controller: holds the panels and switches them on game events. It
// closes every panel and brings the tap-to-play panel back when it is created and whenever a
// scene load starts, and it hosts the show routine of every panel. On a win it has the level's
// coins paid at once (UIWinPanel::PayLevelReward), inside the win's store transaction.
//
// Whether the canvas lives on the persistent rig or in the level scene is data: the controller
// leaves the event hub when it is destroyed, so either works.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/EventsController.h"

namespace engine {
class Camera;
class Image;
class SceneObject;
}  // namespace engine
class UIPanel;
class UIGameplayPanel;

class UIController : public engine::Behaviour {
 public:
  std::vector<engine::Ref<UIPanel>> allPanels;
  engine::Ref<UIPanel> bootstrapPanel;
  engine::Ref<UIPanel> playerGamePanel;
  engine::Ref<UIGameplayPanel> gameplayPanel;
  engine::Ref<UIPanel> winPanel;
  engine::Ref<UIPanel> losePanel;
  engine::Ref<UIPanel> tapToPlay;
  engine::Ref<UIPanel> loadingPanel;
  engine::Ref<UIPanel> rewardPanel;
  engine::Ref<engine::Camera> startCamera;
  static engine::Ref<UIController> get;
  std::vector<engine::Ref<engine::SceneObject>> allGameplayUI;
  engine::Ref<engine::SceneObject> lvlProgressUI;
  engine::Ref<engine::Image> settingBtn;

  void OnGameStart();
  void OnGameOver(EventsController::EGameOverReason overReason);
  void OnNewSceneLoaded();
  void ResetPanelsPosition();
  void DisableAllPanels();
  void ShowLoadingPanel();
  void CloseLoadingPanel();
  void EnableAllUI(bool enable);
  void DisableAllUiExceptLvlProg();
  // Waits `delay` seconds of real time, then runs `action` if it is set.
  engine::Routine CallDelayAction(float delay, std::function<void()> action);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
