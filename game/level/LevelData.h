// The description of a generated level (a data asset): the random seed, the track's length along
// z, its side-to-side course as a curve over progress 0..1, and the items to spread along it.
#pragma once

#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "game/level/GeneratedObject.h"

class LevelData : public engine::Asset {
 public:
  enum class EMapType : int { SmallBoat = 0, MiddleBoat = 1, LargeBoat = 2 };  // no field uses it

  int seed = 777777777;
  float length = 750;  // m along z
  float sideMultiplayer = 3;
  engine::AnimationCurve topView;
  std::vector<GeneratedObject> objectsToSpawn;  // in priority order
};
