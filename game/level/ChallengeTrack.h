// Builds the location of a challenge track in the running scene from a description and a seed:
// the start road, the road that SplineLevelGenerator lays along the description's course, the
// world objects that the level generator's fairness rules let stand on it, the generator's
// dressing (scenery items, stones, the score platform), kept off the road, and the water.
//
// Everything random comes from the game's own seeded generator, seeded with the seed first, so
// a seed gives the same track on every machine; the digest sums the track up to show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "game/level/PlacementRules.h"

namespace engine {
class SceneObject;
}
class ChallengeData;

class ChallengeTrack {
 public:
  // What was laid, in world space (m, degrees).
  struct Layout {
    std::vector<engine::Vector3> nodes;  // the main spline: position, then direction point, per node
    std::vector<levelgen::Placed> objects;
    std::vector<std::pair<std::string, engine::Vector3>> dressing;  // name and position
    // What the fairness rules saw.
    levelgen::Course course;
    levelgen::Road road{};
    levelgen::FoodLine food{};
  };

  // The root of the new location (a LevelPrefab on it, its main spline built), or null with the
  // reason in `error`. `layout`, when given, receives what was laid.
  static engine::SceneObject* Build(const ChallengeData& data, const std::string& dataPath, int seed,
                                    std::string& error, Layout* layout = nullptr);
  // A fingerprint of the layout: positions to the centimetre, turns to a tenth of a degree.
  static std::string Digest(const Layout& layout);
  // Which of `count` descriptions a seed plays.
  static size_t Pick(int seed, size_t count);

  static constexpr float kScenery = 3.5f;  // m from the centre line within which no dressing stands
};
