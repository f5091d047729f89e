// The per-level controller: every load of the level scene creates one. It makes sure the rig
// exists and puts the game back to Menu.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class GameController : public engine::Behaviour {
 public:
  static engine::Ref<GameController> get;

  float levelMoney = 10;
  float levelMaxSegments = 0;

  void CheckCoreRig();
  void InitEvents();
  void StartGame();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
