// The record of one scene. Two of its properties live in the settings store under keys made
// from the scene's name.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Asset.h"

class SceneData : public engine::Asset {
 public:
  enum class ESceneType : int { Game = 0, Special = 1 };
  enum class ELevelType : int { Normal = 0, Bonus = 1, Boss = 2 };

  bool isInBuild = false;
  ESceneType sceneType = ESceneType::Game;
  std::string sceneName;
  int buildIndex = 0;
  bool bonusLevel = false;
  ELevelType levelType = ELevelType::Normal;
  int targetScore = 0;

  bool IsCompleted() const;
  void SetIsCompleted(bool v) const;
  int maxScore() const;
  void SetMaxScore(int v) const;

  // A run-time copy: same values, so the same store keys.
  std::shared_ptr<SceneData> Clone() const;
};
