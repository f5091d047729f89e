// The game's locations as the level generator lays them: their themes and, piece by piece, the
// track and the world objects on it, in level order.
#pragma once

#include <string>
#include <vector>

#include "game/level/Course.h"
#include "tools/levelgen/WorldObjects.h"

namespace levelgen {

// How a location looks: its material set and water, the scenery beside the road and the wide
// road's mesh (its curbs; every wide road is as wide as every other, so the fairness rules hold).
struct Theme {
  const char* name;
  const char* set;
  const char* water;
  const char* scenery[2];
  const char* wideMesh;  // mesh asset of the wide road
  float curbHeight, curbWidth;  // of that mesh (m)
};

// A track piece with the world objects on it.
struct Stage {
  PieceSpec piece;
  std::vector<Put> puts;
};

struct LocationSpec {
  const Theme* theme;
  std::string teaches;  // what the location is about, one line
  std::vector<Stage> stages;
  Crowd crowd;  // placed by the generator where the rules leave room
};

const std::vector<const Theme*>& Themes();
std::vector<LocationSpec> Locations();

}  // namespace levelgen
