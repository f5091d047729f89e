/*
 * Collects a location's splines and renderers when it wakes, then in Start joins the pieces into
 * the main spline and lays food on it. The order in Start matters, because the food is placed by
 * the curves and length that the joined spline has only after its refresh. The static get lets the
 * location loading reach the layout, and the food count goes into the GameController's
 * levelMaxSegments.
 */
#include "game/level/LevelPrefab.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GameController.h"
#include "game/level/LevelPrefabData.h"
#include "game/level/MaterialColor.h"
#include "game/snake/SnakeBuilder.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"

using engine::Vector3;

engine::Ref<LevelPrefab> LevelPrefab::get;

namespace {
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

void LevelPrefab::Awake() {
  m_spline = GetComponent<Spline>();
  splines.clear();
  // The search also returns the main spline on this object, which must not count as one of its own
  // pieces.
  for (Spline* s : gameObject()->GetComponentsInChildren<Spline>())
    if (s != m_spline.Get()) splines.push_back(s);
  get = this;

  smallConectors.clear();
  walls.clear();
  for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
    const std::string& objectName = r->gameObject()->name();
    // The name tests come first, so a connector or start mesh that also carries an Obstacle is not
    // listed as a wall. If several names contain Road_start, the last one found is kept.
    if (Contains(objectName, "small_Road_connector"))
      smallConectors.push_back(r);
    else if (Contains(objectName, "Road_start"))
      startMesh = r;
    else if (engine::TypeRegistry::FindComponentOfType(r->gameObject(), "Obstacle"))
      walls.push_back(r);
  }

  // Everything above is collected before this return, so a layout without a material set still has
  // its lists.
  if (!levelPrefabData) return;
  for (auto& c : smallConectors) MaterialSettings(c.Get(), levelPrefabData->smallSplineMat);
  MaterialSettings(startMesh.Get(), levelPrefabData->bigSplineMat);
  for (auto& w : walls) MaterialSettings(w.Get(), levelPrefabData->wallMat);
}

void LevelPrefab::Start() {
  GenerateMainSpline();
  GenerateFoodOnSpline();
}

void LevelPrefab::OnDestroy() {
  // Another layout may have taken over get in its own Awake before this one goes; its entry must
  // stay.
  if (get.Get() == this) get = nullptr;
}

void LevelPrefab::GenerateMainSpline() {
  if (!m_spline) m_spline = GetComponent<Spline>();
  Spline* main = m_spline.Get();
  if (!main) return;
  main->moveSpline = true;

  std::vector<std::shared_ptr<SplineNode>> result;
  std::shared_ptr<SplineNode> previous;  // carried across pieces: joints are gaps too
  for (Spline* piece : gameObject()->GetComponentsInChildren<Spline>()) {
    if (piece == main) continue;
    const engine::Transform& space = *piece->transform();
    std::vector<std::shared_ptr<SplineNode>> pieceNodes;
    for (const auto& source : piece->nodes) {
      if (!source) continue;
      // Both are points, not vectors: the direction is a place in space, so it needs the piece's
      // translation too.
      Vector3 position = space.TransformPoint(source->position);
      Vector3 direction = space.TransformPoint(source->direction);
      auto node = std::make_shared<SplineNode>(position, direction);
      node->up = source->up;  // copied as it is, not turned with the piece
      if (previous) {
        // With the previous node 4 m behind and an arm of 6 m, the arm becomes 3.96 m and keeps
        // its heading. A zero arm never reaches normalize, since no gap is below 0.
        float gap = glm::distance(previous->position, node->position);
        Vector3 arm = node->direction - node->position;
        // An arm longer than the gap behind it would make the curve overshoot the node before.
        if (gap < glm::length(arm)) node->direction = node->position + glm::normalize(arm) * gap * 0.99f;
      }
      pieceNodes.push_back(node);
      previous = node;
    }
    result.insert(result.end(), pieceNodes.begin(), pieceNodes.end());
  }
  if (result.empty()) return;  // no piece to run through: the main spline stays as it was

  // The snake starts at z = 0: the start node is the first node moved there, leaving backwards.
  const SplineNode& first = *result.front();
  // A new node, so that moving it leaves the first piece's node where it is, as the second node. A
  // first node at z 3.5 gives a start at z 0 whose direction point lies at z -1.
  auto start = std::make_shared<SplineNode>(first.position, first.direction);
  result.insert(result.begin(), start);
  start->position.z = 0;
  start->SetDirection(Vector3(start->direction.x, start->direction.y, -1));

  main->nodes = std::move(result);
  main->RefreshCurves();
}

void LevelPrefab::GenerateFoodOnSpline() {
  GameController* game = GameController::get.Get();
  Spline* main = m_spline.Get();
  if (main && !main->curves.empty()) {
    auto food = engine::Resources::Load<engine::ObjectTemplate>("Food");
    if (!food) {
      engine::Log::Error("No \"Food\" template in the resource folder: the level has no food", this);
    } else if (!(foodSpawnStep > 0)) {
      // Testing for "not above zero" refuses NaN as well. With a step of 0 the distance would
      // never grow and the loop below would not end.
      engine::Log::Error("foodSpawnStep must be positive, is " + std::to_string(foodSpawnStep) + ": the level has no food",
                         this);
    } else {
      const engine::Quaternion identity(1, 0, 0, 0);
      // A spline of 40 m with a step of 8 gets food at 15, 23, 31 and 39 m. At exactly 39 m long
      // it gets three, as the end itself is excluded.
      for (float d = kFirstFoodDistance; d < main->Length; d += foodSpawnStep) {
        engine::Instantiate(food, main->GetSampleAtDistance(d).location, identity);
        if (game) game->levelMaxSegments += 1;
      }
    }
  }
  // Outside the spline test, so the snake's own segments count even where no food was laid. It
  // adds to the running total, so a second call would count them again.
  if (game && SnakeBuilder::get) game->levelMaxSegments += static_cast<float>(SnakeBuilder::get->snakeFragments.size());
}

void LevelPrefab::MaterialSettings(TrackTiling* tiling) {
  if (!tiling || !levelPrefabData) return;
  // A tiling with no mesh yet counts as wide.
  bool narrow = tiling->mesh && tiling->mesh->name() == kNarrowMeshName;
  tiling->material = narrow ? levelPrefabData->smallSplineMat : levelPrefabData->bigSplineMat;
}

void LevelPrefab::MaterialSettings(engine::Renderer* renderer, std::shared_ptr<engine::Material> material) {
  // Ignores null, which lets Awake pass a start mesh that was not found.
  if (renderer) renderer->SetMaterial(std::move(material));
}

std::shared_ptr<engine::Material> LevelPrefab::CreateInstance(MaterialColor& mc) {
  if (!mc.material) return nullptr;
  // The colour goes on a clone, so other users of mc.material keep theirs. Each call replaces the
  // earlier instance.
  mc.changedInstance = mc.material->Clone();
  mc.changedInstance->SetColor(mc.colorPropName, mc.color);
  return mc.changedInstance;
}

SERPENT_REGISTER(LevelPrefab) {
  type.Field("levelPrefabData", &LevelPrefab::levelPrefabData);
  type.Field("sampleAtDistance", &LevelPrefab::sampleAtDistance);
  type.Field("foodSpawnStep", &LevelPrefab::foodSpawnStep);
}
