/*
 * Loads a location and makes it playable. One coroutine, IEPrepareLocatoion, does the work: it
 * instantiates the challenge or the numbered level, waits for the layout to build the main spline,
 * prepares the track pieces one per frame and then seats the finish. LocationLoaded is raised
 * before the pieces have their meshes, FinishPlaced once the finish stands. A failure is logged
 * and can end the routine early, in which case the later events do not come. Messages name the
 * asset through locationPath_, which must therefore be set before any step that reports.
 */
#include "game/level/LocationController.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ChallengeMode.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/level/ChallengeData.h"
#include "game/level/ChallengeRun.h"
#include "game/level/ChallengeTrack.h"
#include "game/level/LevelPrefab.h"
#include "game/level/SplineLevelGenerator.h"
#include "game/track/MeshBender.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "game/ui/UITapToPlay.h"

using engine::SceneObject;
using engine::Vector3;

// Static, so it outlives this object when the scene reloads. The routine sets it afresh from
// PlayerData on each run.
int LocationController::locationIndex = 0;
engine::Ref<LocationController> LocationController::get;
engine::Event<LocationController*> LocationController::LocationLoaded;
engine::Event<LocationController*> LocationController::FinishPlaced;

namespace {

// Tags the object and everything below it, depth first.
void TagTree(SceneObject& o, const std::string& tag) {
  o.SetTag(tag);
  for (engine::Transform* c : o.transform().children()) TagTree(*c->gameObject(), tag);
}

bool HasRendererNamed(SceneObject& root, const char* part) {
  for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true))
    if (r->gameObject()->name().find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

void LocationController::Awake() { get = this; }

void LocationController::Start() { StartRoutine(IEPrepareLocatoion()); }

void LocationController::InitLocationPrefab() { StartRoutine(IEPrepareLocatoion()); }

void LocationController::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::LeftArrow)) LoadLocation(locationIndex - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow)) LoadLocation(locationIndex + 1);
}

// Wraps at both ends: with 5 locations, -1 becomes 4 and 5 becomes 0. The index is stored in
// PlayerData because the routine reads it from there, not from the argument.
void LocationController::LoadLocation(int index) {
  const int n = static_cast<int>(levelSlineMeshes.size());
  if (index < 0) index = n - 1;
  if (index >= n) index = 0;
  PlayerData::setCurSceneIndex(index);
  locationIndex = index;
  ChallengeMode::End();  // a level asked for by number is a level, not the challenge
  if (CoreController::get) CoreController::get->RestartLevelFull();
  // Runs in this scene until the reload replaces it.
  StartRoutine(IEPrepareLocatoion());
}

// Reports what is missing but stops nothing; the caller goes on with whatever the root has.
void LocationController::CheckLocation(SceneObject& root) const {
  auto fail = [&](const std::string& what) { engine::Log::Error(locationPath_ + ": /: " + what, this); };
  if (!root.GetComponent<LevelPrefab>()) fail("the location root has no LevelPrefab");
  else if (!root.GetComponent<LevelPrefab>()->levelPrefabData) fail("the LevelPrefab has no levelPrefabData (material set)");
  if (!HasRendererNamed(root, "Road_start")) fail("no mesh renderer whose object name contains \"Road_start\"");
}

engine::Routine LocationController::IEPrepareLocatoion() {
  const int n = static_cast<int>(levelSlineMeshes.size());
  // Past the last location (or before the first) the game goes on from the middle of the list.
  locationIndex = PlayerData::curSceneIndexIn(n);
  if (UITapToPlay* tap = UITapToPlay::get.Get()) tap->PreUpdatePanel();
  // With an empty list any index fails this test, so the lookup further down cannot run out of
  // range.
  if (locationIndex < 0 || locationIndex >= n) {
    engine::Log::Error("No location " + std::to_string(locationIndex) + " in a list of " + std::to_string(n), this);
    co_return;
  }

  // MakeChallenge returns null after ending the challenge mode, and the load then carries on with
  // the numbered level.
  SceneObject* root = ChallengeMode::active() ? MakeChallenge() : nullptr;
  if (root) {
    levelName = root->name();
  } else {
    locationPath_ = levelSlineMeshes[static_cast<size_t>(locationIndex)];
    engine::AssetDatabase* db = engine::AssetDatabase::Current();
    auto tpl = db ? db->Load<engine::ObjectTemplate>(locationPath_) : nullptr;
    if (!tpl) {
      // An empty reason means the asset gave no load error, so the message says it is of another
      // type.
      std::string reason = db ? db->ErrorFor(locationPath_) : "no asset database";
      engine::Log::Error("Location " + std::to_string(locationIndex) + " did not load: " +
                             (reason.empty() ? locationPath_ + " is not an object template" : reason),
                         this);
      co_return;
    }
    root = engine::Instantiate(tpl);
    if (!root) co_return;  // the builder said why
    levelName = tpl->rootName();
  }
  mainLevelSpline = root->GetComponent<Spline>();
  root->SetActive(true);
  if (locationParent) root->transform().SetParent(&locationParent->transform(), true);
  CheckLocation(*root);
  if (!mainLevelSpline) {
    engine::Log::Error(locationPath_ + ": /: the location root has no Spline (the main spline)", this);
    co_return;
  }

  // The layout builds the main spline and lays the food before its first frame.
  co_await engine::EndOfFrame();
  // Listeners can rely on the main spline here, but the pieces have not yet been through
  // PreparePiece.
  LocationLoaded.Raise(this);

  // Cleared first, so a piece from an earlier load is not refreshed at the end of this one.
  lastTrackPiece_ = nullptr;
  if (LevelPrefab* layout = LevelPrefab::get.Get(); layout && !layout->splines.empty())
    lastTrackPiece_ = layout->splines.back();

  levelSplines.clear();
  SceneObject* mainObject = mainLevelSpline->gameObject();
  for (Spline* s : mainObject->GetComponentsInChildren<Spline>())
    if (s) levelSplines.push_back(s);
  // The first entry is the root's own spline, the main one; what remains are the pieces.
  if (!levelSplines.empty()) levelSplines.erase(levelSplines.begin());
  if (levelSplines.empty() || mainObject->GetComponentsInChildren<MeshBender>().empty()) {
    engine::Log::Error("No MeshBender", this);
    co_return;
  }

  // A copy, because the loop hands back control every frame and another run of this routine would
  // refill levelSplines in the meantime. Each reference is tested again when its turn comes, as
  // the piece may be gone by then.
  const std::vector<engine::Ref<Spline>> pieces = levelSplines;
  for (pieceIndex_ = 0; pieceIndex_ < pieces.size(); ++pieceIndex_) {
    Spline* piece = pieces[pieceIndex_].Get();
    if (!piece) continue;
    pieceCollider_ = PreparePiece(*piece);
    // One piece a frame; the collider starts convex and gets its triangles once the bent mesh
    // is there.
    co_await engine::EndOfFrame();
    // Read back through the reference after the wait, since the collider may have been destroyed
    // during that frame. It is null too when PreparePiece failed, and the loop just moves on.
    if (engine::MeshCollider* m = pieceCollider_.Get()) m->SetConvex(false);
  }
  pieceCollider_ = nullptr;
  if (Spline* last = lastTrackPiece_.Get()) last->RefreshCurves();

  PlaceFinish();
}

// Gives a piece its material, tag and physics settings, builds its meshes and returns its
// collider, still convex, for the caller to switch a frame later. Null means there is nothing to
// switch: no tiling, a failed build or no collider.
engine::MeshCollider* LocationController::PreparePiece(Spline& piece) {
  TrackTiling* tiling = piece.GetComponent<TrackTiling>();
  if (!tiling) {
    engine::Log::Error(locationPath_ + ": track piece '" + piece.name() + "' has no TrackTiling", this);
    return nullptr;
  }
  if (LevelPrefab* layout = LevelPrefab::get.Get()) layout->MaterialSettings(tiling);
  if (tiling->mesh && tiling->mesh->name() == LevelPrefab::kNarrowMeshName) TagTree(*piece.gameObject(), "Narrow");
  tiling->physicMaterial = lowFriction;
  if (auto* r = tiling->GetComponentInChildren<engine::MeshRenderer>()) r->shadowCastingMode = engine::ShadowCastingMode::Off;
  // Set, like the physics material, before CreateMeshes so that the build can take it into
  // account.
  tiling->generateCollider = true;
  try {
    // The curves are brought up to date first, as the meshes are laid along them. An exception
    // from either call costs this piece only; the loop continues with the next.
    piece.RefreshCurves();
    tiling->CreateMeshes();
  } catch (const std::exception& e) {
    engine::Log::Error(locationPath_ + ": track piece '" + piece.name() + "': " + e.what(), this);
    return nullptr;
  }
  engine::MeshCollider* collider = piece.GetComponentInChildren<engine::MeshCollider>();
  if (!collider) return nullptr;
  // The collider takes the same mesh that is drawn. Without a filter it keeps the one it has.
  if (auto* filter = tiling->GetComponentInChildren<engine::MeshFilter>()) collider->SetSharedMesh(filter->sharedMesh());
  collider->SetConvex(true);
  return collider;
}

// Builds the challenge's root from its seed, or returns null with the challenge mode ended. The
// mode has to end on failure, or the next load would try the same challenge again.
SceneObject* LocationController::MakeChallenge() {
  const int seed = ChallengeMode::seed();
  auto give_up = [&](const std::string& why) -> SceneObject* {
    engine::Log::Error("Challenge " + std::to_string(seed) + " cannot be played: " + why + "; back to the levels", this);
    ChallengeMode::End();
    return nullptr;
  };
  // Refused before Pick, which needs at least one track to choose from.
  if (challengeTracks.empty()) return give_up("the location loading lists no challenge tracks");
  locationPath_ = challengeTracks[ChallengeTrack::Pick(seed, challengeTracks.size())];
  engine::AssetDatabase* db = engine::AssetDatabase::Current();
  auto data = db ? db->Load<ChallengeData>(locationPath_) : nullptr;
  if (!data) {
    std::string reason = db ? db->ErrorFor(locationPath_) : "no asset database";
    return give_up(reason.empty() ? locationPath_ + " is not a ChallengeData asset" : reason);
  }
  std::string error;
  SceneObject* root = ChallengeTrack::Build(*data, locationPath_, seed, error);
  if (!root) return give_up(error);
  root->AddComponent<ChallengeRun>()->seed = seed;
  // Hands the platform made with the track to PlaceFinish, which then does not instantiate
  // finishObj.
  if (auto* generator = root->GetComponentInChildren<SplineLevelGenerator>()) challengeFinish_ = generator->finishPlatform;
  engine::Log::Info("Challenge " + std::to_string(seed) + ": " + locationPath_, this);
  return root;
}

void LocationController::PlaceFinish() {
  Spline* main = mainLevelSpline.Get();
  if (!main || main->nodes.empty() || main->curves.empty()) {
    engine::Log::Error(locationPath_ + ": the main spline has no curves: no finish", this);
    return;
  }
  // Either source is enough, so a challenge with its own platform needs no finishObj.
  if (!finishObj && !challengeFinish_) {
    engine::Log::Error("LocationController has no finishObj: no finish", this);
    return;
  }
  // A challenge's dressing made its score platform already: it is seated like any other.
  SceneObject* finish = challengeFinish_ ? challengeFinish_.Get() : engine::Instantiate(finishObj);
  if (!finish) return;
  // Measured before the platform is turned, because a box aligned to the world axes would grow
  // with the rotation. Without a renderer the size stays 0 and only finishOffset moves the
  // platform.
  Vector3 size(0);
  if (auto* r = finish->GetComponentInChildren<engine::MeshRenderer>()) size = r->bounds().size();
  engine::Transform& f = finish->transform();
  f.SetPosition(main->nodes.back()->position);
  // Takes the spline's rotation at its last node. This must come before the shifts below, which
  // run along the platform's own axes: at scale 1, a size of (6, 2, 10) lifts it 1 m and pushes it
  // 5 m forward.
  f.SetRotation(main->GetProjectionSample(f.position()).Rotation());
  // Its near edge on the last node, its underside at the node's height, then the offset.
  f.SetPosition(f.position() + f.TransformVector(Vector3(0, size.y * 0.5f, size.z * 0.5f)));
  f.SetPosition(f.position() + f.TransformVector(finishOffset));
  // Stored before the event, so listeners can already read it.
  createdFinishObj = finish;
  FinishPlaced.Raise(this);
}

// Besides the data fields, the loading methods are registered by name, so renaming one here breaks
// whatever calls it by that name.
SERPENT_REGISTER(LocationController) {
  type.Field("levelSlineMeshes", &LocationController::levelSlineMeshes);
  type.Field("fogObjects", &LocationController::fogObjects);
  type.Field("locationParent", &LocationController::locationParent);
  type.Field("finishObj", &LocationController::finishObj);
  type.Field("finishOffset", &LocationController::finishOffset);
  type.Field("lowFriction", &LocationController::lowFriction);
  type.Field("challengeTracks", &LocationController::challengeTracks);
  type.Method("InitLocationPrefab", &LocationController::InitLocationPrefab);
  type.Method("LoadLocation", &LocationController::LoadLocation);
  type.Method("LoadNextLocation", &LocationController::LoadNextLocation);
  type.Method("LoadPreviousLocation", &LocationController::LoadPreviousLocation);
}
