// Scene flow: the game plays every level in one scene, so the only load is a reload of the
// active scene. Also keeps the scene records of the resource folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class SceneData;

class SceneController : public engine::Behaviour {
 public:
  static engine::Ref<SceneController> get;
  static engine::RoutineHandle loadRoutine;

  std::vector<std::shared_ptr<SceneData>> scenes;
  std::vector<std::shared_ptr<SceneData>> gameScenes;
  std::shared_ptr<SceneData> currentSceneData;

  static void ReloadScene();
  static void LoadScene(const std::string& sceneName);
  engine::Routine IELoadSceneRoutine(std::string sceneName);

 protected:
  void Awake() override;
};
