/*
 * Loads scenes through a routine on the one registered instance, counting each load as a game
 * played and announcing it on the hub. Awake must have run first, as it sets that instance and
 * gathers the records from which the routine picks the current one.
 */
#include "game/core/SceneController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "game/core/EventsController.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneData.h"

engine::Ref<SceneController> SceneController::get;
engine::RoutineHandle SceneController::loadRoutine;

void SceneController::Awake() {
  if (get) return;  // a later instance stays inert
  get = this;
  scenes = engine::Resources::LoadAll<SceneData>();
  for (auto& s : scenes)
    if (s->sceneType == SceneData::ESceneType::Game && s->isInBuild) {
      // Run-time changes to the copy's fields leave the loaded asset alone.
      auto copy = s->Clone();
      copy->SetName(s->name() + "_instance");
      gameScenes.push_back(copy);
    }
  const std::string& active = engine::Runtime::Current()->scenes().activeSceneName();
  for (auto& g : gameScenes)
    if (g->sceneName == active) {
      currentSceneData = g;
      break;
    }
}

void SceneController::ReloadScene() { LoadScene(engine::Runtime::Current()->scenes().activeSceneName()); }

void SceneController::LoadScene(const std::string& sceneName) {
  engine::Log::Info("Load scene: " + sceneName);
  if (!get) {
    engine::Log::Error("No SceneController to load '" + sceneName + "'");
    return;
  }
  loadRoutine = get->StartRoutine(get->IELoadSceneRoutine(sceneName));
}

// The name is taken by value because a coroutine keeps its parameters in its frame; a reference
// could outlive the caller's string.
engine::Routine SceneController::IELoadSceneRoutine(std::string sceneName) {
  // Everything happens in the first step, inside LoadScene: the new scene comes some frames later.
  auto op = engine::Runtime::Current()->scenes().LoadSceneAsync(sceneName);
  op->allowSceneActivation = false;
  op->allowSceneActivation = true;
  PlayerData::CountGamePlayed();
  if (!gameScenes.empty()) {
    // Cleared first, so a scene with no record ends with null rather than the previous scene's
    // record.
    currentSceneData = nullptr;
    for (auto& g : gameScenes)
      if (g->sceneName == sceneName) {
        currentSceneData = g;
        break;
      }
  }
  // Handlers run before the new scene is in place, but currentSceneData is already chosen.
  HUB_RAISE(OnNewSceneLoaded);
  co_return;
}

SERPENT_REGISTER(SceneController) {}
