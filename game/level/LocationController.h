// The game scene's location loading. Holds the list of locations (template paths, in level
// order), picks the current one from the saved level index, instantiates it, prepares its track
// pieces one per frame (material, "Narrow" tag, physics material, collider through the mesh
// tiling) and finally places the finish at the end of the main spline.
//
// Locations are loaded by path when they are needed, not with the scene: a broken location
// file is reported (file, place, reason) when it is played and leaves the other levels playable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
class MeshCollider;
class ObjectTemplate;
class PhysicMaterial;
class SceneObject;
}  // namespace engine

class Spline;

class LocationController : public engine::Behaviour {
 public:
  // Index of the current location in levelSlineMeshes.
  static int locationIndex;
  static engine::Ref<LocationController> get;

  // The location templates (paths under assets/), in level order.
  std::vector<std::string> levelSlineMeshes;
  // The main spline of the instantiated location (world space).
  engine::Ref<Spline> mainLevelSpline;
  std::string levelName;  // the location template's root name
  std::vector<engine::Ref<engine::SceneObject>> fogObjects;
  // The location instance goes under this object, keeping its world placement.
  engine::Ref<engine::SceneObject> locationParent;
  std::shared_ptr<engine::ObjectTemplate> finishObj;
  engine::Ref<engine::SceneObject> createdFinishObj;
  engine::Vector3 finishOffset{0, 0, 0};  // m, in the finish's own axes
  std::shared_ptr<engine::PhysicMaterial> lowFriction;
  std::vector<engine::Ref<Spline>> levelSplines;
  // The challenge track descriptions (ChallengeData paths under assets/); a challenge's seed
  // picks one.
  std::vector<std::string> challengeTracks;

  void InitLocationPrefab();
  engine::Routine IEPrepareLocatoion();
  // Wraps below 0 to the last location and past the last to the first, saves the index and
  // reloads the scene.
  void LoadLocation(int index);
  void LoadNextLocation() { LoadLocation(locationIndex + 1); }
  void LoadPreviousLocation() { LoadLocation(locationIndex - 1); }

  // For whoever watches a run (the run report), not for play: raised once the location's
  // layout is built (main spline, food), and once its finish is placed.
  static engine::Event<LocationController*> LocationLoaded;
  static engine::Event<LocationController*> FinishPlaced;
  // Path of the template the current location was made from.
  const std::string& locationPath() const { return locationPath_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // Steps 1 to 6 of a piece's preparation; gives the collider left convex until the frame ends.
  engine::MeshCollider* PreparePiece(Spline& piece);
  void PlaceFinish();
  // The location of the running challenge, or null (the challenge is then ended, with the reason).
  engine::SceneObject* MakeChallenge();
  // Errors for what the level layout needs and the location lacks, naming the file.
  void CheckLocation(engine::SceneObject& root) const;

  std::string locationPath_;
  // Kept across the frames of the preparation.
  engine::Ref<Spline> lastTrackPiece_;
  size_t pieceIndex_ = 0;
  engine::Ref<engine::MeshCollider> pieceCollider_;
  engine::Ref<engine::SceneObject> challengeFinish_;  // the score platform a challenge's dressing made
};
