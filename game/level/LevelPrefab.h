// The level layout of a location, on the location template's root beside the main spline.
// On creation it collects the track-piece splines and the start, connector and wall renderers
// and gives those renderers their materials from the location's material set. Before the
// level's first frame it builds the main spline, one continuous spline through the nodes of all
// track pieces in world space with a start node at z = 0, and lays the food along it. The
// location loading asks it for each track piece's narrow or wide material.
//
// A location without pieces, start mesh or material set is not refused here: whatever is there
// is laid out (the location loading reports what is missing, naming the file).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class MeshRenderer;
class Renderer;
}  // namespace engine

class LevelPrefabData;
class MaterialColor;
class Spline;
class TrackTiling;

class LevelPrefab : public engine::Behaviour {
 public:
  // The narrow road's mesh: a track piece tiled with exactly this mesh is a narrow piece.
  static constexpr const char* kNarrowMeshName = "Plane.003";
  // Food starts this far along the main spline (m).
  static constexpr float kFirstFoodDistance = 15;

  // The layout of the loaded location; cleared when it is destroyed.
  static engine::Ref<LevelPrefab> get;

  std::shared_ptr<LevelPrefabData> levelPrefabData;
  float sampleAtDistance = 0;  // m; editor marker, not used in play
  // The main spline, the spline on this object; in world space once built.
  engine::Ref<Spline> m_spline;
  // The track pieces: every other spline on this object and below it, in hierarchy order.
  std::vector<engine::Ref<Spline>> splines;
  bool refreshSpline = false;  // editor trigger, not used in play
  float foodSpawnStep = 8;     // m between food items, must be positive
  std::vector<engine::Ref<engine::MeshRenderer>> smallConectors;
  engine::Ref<engine::MeshRenderer> startMesh;
  std::vector<engine::Ref<engine::MeshRenderer>> walls;

  // Replaces the main spline's nodes: a start node, then every piece's nodes in world space,
  // each direction arm shortened to 0.99 of the gap to the node before when it is longer.
  void GenerateMainSpline();
  // Food from 15 m along the main spline every foodSpawnStep while short of its end; each item
  // and then every segment of the snake count towards the level's maximum segment count.
  void GenerateFoodOnSpline();
  // The narrow material for a tiling of the mesh named exactly "Plane.003", else the wide one.
  void MaterialSettings(TrackTiling* tiling);
  void MaterialSettings(engine::Renderer* renderer, std::shared_ptr<engine::Material> material);
  // A copy of mc.material with its colour property colorPropName set to mc.color, kept in
  // mc.changedInstance. Null when mc has no material.
  std::shared_ptr<engine::Material> CreateInstance(MaterialColor& mc);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
