/*
 * Readies each loaded level: it takes the static reference, makes the rig if none is live, returns
 * the state to Menu and listens for the tap until it is destroyed.
 */
#include "game/core/GameController.h"

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"

engine::Ref<GameController> GameController::get;

void GameController::Awake() {
  get = this;
  CheckCoreRig();
  // Clears the GameOver left by the last result or restart.
  CoreController::gameState = EGameState::Menu;
  InitEvents();
}

void GameController::CheckCoreRig() {
  if (CoreController::get) return;
  auto rig = engine::Resources::Load<engine::ObjectTemplate>("CoreRig");
  if (!rig) {
    engine::Log::Error("No \"CoreRig\" template in the resource folder", this);
    return;
  }
  engine::Instantiate(rig);
}

void GameController::InitEvents() { EventsController::OnTapToPlay.Add(this, &GameController::StartGame); }

void GameController::StartGame() { engine::Log::Info("Tap to play GameController"); }

// The hub is static and outlives the scene, so without this it would keep a handler bound to a
// destroyed object. The pair must match the one given to Add.
void GameController::OnDestroy() { EventsController::OnTapToPlay.Remove(this, &GameController::StartGame); }

SERPENT_REGISTER(GameController) {
  type.Field("levelMoney", &GameController::levelMoney);
  type.Field("levelMaxSegments", &GameController::levelMaxSegments);
}
