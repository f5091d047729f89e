// The one long-lived game controller, on the persistent rig ("CoreRig"). Owns the game state,
// applies the global settings, and starts, wins, loses, restarts and exits levels.
#pragma once

#include <memory>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/core/EGameState.h"

class GlobalConfigs;

class CoreController : public engine::Behaviour {
 public:
  static engine::Ref<CoreController> get;
  static EGameState gameState;

  std::shared_ptr<GlobalConfigs> configs;
  int restartStageIndex = 0;
  engine::AnimationCurve attackSpeed;
  engine::AnimationCurve shurikenSpeed;

  static CoreController* Init();
  void InitAdditionalModules() {}
  void InitGlobalSettings();

  void StartGame();
  void WinGame();
  void LoseGame();
  void ExitGame();
  void RestartLevelFull();
  void RestartGame();
  void RestartLevelToStage(int stageIndex);
  void LoadNextLevel(int inter);
  void DebugWin();
  void DebugAddCoins();
  // LoadLocation(locationIndex + 1) / (locationIndex - 1) on the live LocationController.
  void DebugNextLvl();
  void DebugPrevLvl();
  void CameraCreoView();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
};
