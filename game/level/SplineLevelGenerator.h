// A track made from a level description instead of hand-made pieces: one spline a surface kind
// along +z, its side course read from the description's curve, each surface's mesh tiled along
// it with a collider. GenerateLevel makes the surfaces; dressing the track with items, stones and
// the score platform are separate operations for the level data to call. The first of the static
// `splines` is the motion spline the dressing follows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
class Material;
class Mesh;
class ObjectTemplate;
class SceneObject;
}  // namespace engine
class LevelData;
class Spline;

class SplineLevelGenerator : public engine::Behaviour {
 public:
  struct SurfaceData {
    std::string name;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
    engine::Vector3 offset{0, 0, 0};  // added to every node, m
    int layer = 0;
    float dripsAngle = 0;  // carried, not read
  };

  std::shared_ptr<LevelData> m_levelData;
  static constexpr float OBJECTSTEPDISTANCE = 5;
  static constexpr float NODESTEPDIST = 10;
  static constexpr float OBSTACLESSTART = 0.05f;
  static constexpr float FINISHADDLENGTH = 0;
  bool generateSurface = false;
  std::vector<SurfaceData> surfaces;
  static std::vector<engine::Ref<Spline>> splines;
  std::vector<std::shared_ptr<engine::ObjectTemplate>> trees;  // carried, not read
  std::vector<std::shared_ptr<engine::ObjectTemplate>> waterStones;
  std::vector<std::shared_ptr<engine::ObjectTemplate>> landProps;  // carried, not read
  static engine::Ref<SplineLevelGenerator> get;
  std::vector<float> scales;  // carried, not read
  // What the dressing made (items and stones; the score platform), for whoever lays the rest of
  // the track out around it.
  std::vector<engine::Ref<engine::SceneObject>> spawned;
  engine::Ref<engine::SceneObject> finishPlatform;

  // The first generated (or found) spline; null when there is none.
  static Spline* motionSpline();

  void GenerateLevel(std::shared_ptr<LevelData> data);
  engine::Routine IEGenerateLevel(std::shared_ptr<LevelData> data);
  void GenerateSurfaces(const LevelData& data);
  static engine::Vector3 GetNodePos(const LevelData& data, float progress, float zPos);
  void GenerateWaterItems(const LevelData& data);
  void GenerateStones(const LevelData& data);
  void GenerateFinish(const LevelData& data);
  void GenerateTrees(const LevelData&) {}
  void GeneratePassengers(const LevelData&) {}

 protected:
  void Awake() override;
  void OnDestroy() override;
};
