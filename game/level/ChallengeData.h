// The description of one challenge track (a data asset under challenges/): the course it is
// generated from (a LevelData: length, side curve, scenery to spread), the road laid along it and
// its material set, and which world objects, and how many, the fairness rules are asked to place.
// The seed of the day picks one description and shapes its track.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "game/level/PlacementRules.h"

namespace engine {
class Material;
class Mesh;
class ObjectTemplate;
}  // namespace engine
class LevelData;
class LevelPrefabData;

class ChallengeData : public engine::Asset {
 public:
  struct Obstacles {
    levelgen::Thing thing = levelgen::Thing::Wall;
    int count = 0;
  };

  // Read through checks: a course the snake can ride, a copy of the road at least a metre long.
  struct Course {
    std::shared_ptr<LevelData> data;
  };
  struct TileLength {
    float metres = 25;
  };

  Course course;
  std::shared_ptr<LevelPrefabData> set;
  std::shared_ptr<engine::Mesh> road;  // a bendable wide road mesh, 1 m along x
  TileLength tileLength;               // of track each copy of the road mesh is stretched over
  float curbHeight = 0.3f, curbWidth = 0.25f;  // of that mesh (m): fences stand on the curb
  std::shared_ptr<engine::Material> water;
  std::vector<std::shared_ptr<engine::ObjectTemplate>> waterStones;
  std::vector<Obstacles> obstacles;  // placed in this order
  levelgen::Crowd crowd;

  // Empty when `course` makes a track the snake can ride, else why not.
  static std::string CourseProblem(const LevelData& course);
  // The kind of world object a description names ("wall", "spear trap", ...); false if none.
  static bool ThingNamed(const std::string& name, levelgen::Thing& out);
};
