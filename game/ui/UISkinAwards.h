// Owns the earned skins the moment their location is won. It sits on an object of the canvas
// that stays active (the shop panel itself is off most of the time), and listens for the win:
// by then the level index has moved on, and it may wrap back past the last location at the next
// load, so the award cannot wait for the shop to be opened.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/core/EventsController.h"

class UISkinAwards : public engine::Behaviour {
 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGameOver(EventsController::EGameOverReason reason);
};
