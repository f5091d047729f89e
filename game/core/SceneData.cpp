/*
 * Keeps a scene's completion and top score in the settings store under keys made from its name,
 * and copies the record's other fields by hand. Neither value is cached, so a record and its clone
 * read the same ones.
 */
#include "game/core/SceneData.h"

#include "engine/data/TypeRegistry.h"
#include "engine/platform/SettingsStore.h"

// A scene named "Main" uses the key "Main_completed"; a missing key reads as not completed.
bool SceneData::IsCompleted() const { return engine::SettingsStore::Current().GetInt(sceneName + "_completed", 0) == 1; }
void SceneData::SetIsCompleted(bool v) const {
  engine::SettingsStore::Current().SetInt(sceneName + "_completed", v ? 1 : 0);
}
int SceneData::maxScore() const { return engine::SettingsStore::Current().GetInt(sceneName + "_maxScore", 0); }
// Overwrites without comparing, so a lower score replaces a higher one.
void SceneData::SetMaxScore(int v) const { engine::SettingsStore::Current().SetInt(sceneName + "_maxScore", v); }

std::shared_ptr<SceneData> SceneData::Clone() const {
  // A field added to the class needs a line here too, or clones carry its default.
  auto c = std::make_shared<SceneData>();
  c->SetName(name());
  c->isInBuild = isInBuild;
  c->sceneType = sceneType;
  c->sceneName = sceneName;
  c->buildIndex = buildIndex;
  c->bonusLevel = bonusLevel;
  c->levelType = levelType;
  c->targetScore = targetScore;
  return c;
}

SERPENT_REGISTER(SceneData) {
  engine::RegisterEnum<SceneData::ESceneType>({{"Game", 0}, {"Special", 1}});
  engine::RegisterEnum<SceneData::ELevelType>({{"Normal", 0}, {"Bonus", 1}, {"Boss", 2}});
  type.Field("isInBuild", &SceneData::isInBuild);
  type.Field("sceneType", &SceneData::sceneType);
  type.Field("sceneName", &SceneData::sceneName);
  type.Field("buildIndex", &SceneData::buildIndex);
  type.Field("bonusLevel", &SceneData::bonusLevel);
  type.Field("levelType", &SceneData::levelType);
  type.Field("targetScore", &SceneData::targetScore);
}
