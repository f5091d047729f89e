/*
 * Ties the field names of a LevelPrefabData asset to its four materials, so a data file can set
 * them.
 */
#include "game/level/LevelPrefabData.h"

#include "engine/data/TypeRegistry.h"

SERPENT_REGISTER(LevelPrefabData) {
  type.Field("bigSplineMat", &LevelPrefabData::bigSplineMat);
  type.Field("smallSplineMat", &LevelPrefabData::smallSplineMat);
  type.Field("waterMat", &LevelPrefabData::waterMat);
  type.Field("wallMat", &LevelPrefabData::wallMat);
}
