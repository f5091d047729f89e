/*
 * Turns a description and a seed into a scene in stages that build on each other: the road first,
 * then the main spline, then the objects placed by rejection sampling against the fairness rules,
 * then water and dressing. The stages share one random sequence, so their order is part of what a
 * seed means. Build can also report what it laid, and Digest reduces that report to a short text
 * for comparing two builds.
 */
#include "game/level/ChallengeTrack.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/ChallengeData.h"
#include "game/level/LevelData.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LevelPrefabData.h"
#include "game/level/SplineLevelGenerator.h"
#include "game/track/MeshBender.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "game/track/SplineNode.h"

using engine::SceneObject;
using engine::Vector3;
using levelgen::Placed;
using levelgen::Thing;

namespace {

// As the shipped locations have them (tools/levelgen): the start road ends 8 m past the origin
// and its floor, like every road's, lies 0.45 m below the spline.
constexpr const char* kStartMesh = "levels/meshes/RoadStart.asset.json";
constexpr const char* kLowFriction = "levels/LowFriction.asset.json";
constexpr const char* kWaterPlane = "levels/common/WaterPlane.asset.json";
constexpr float kStartEnd = 8;
// Given to the fairness rules as it stands; it is not measured from the road mesh, so a road of
// another width needs this changed too.
constexpr float kRoadHalfWidth = 1.8f;
constexpr float kFloor = -0.45f;
constexpr float kWaterDepth = -6;
// Bounds the search on a crowded course, where a fair place may not exist.
constexpr int kTriesPerObject = 60;
// The generated road starts this far past the start road's end (m).
constexpr float kRoadStart = 2;

// Returns null on failure and writes the reason only if `error` is still empty, so after several
// loads in a row it tells of the first that failed.
template <class T>
std::shared_ptr<T> LoadAsset(const std::string& path, std::string& error) {
  engine::AssetDatabase* db = engine::AssetDatabase::Current();
  auto a = db ? db->Load<T>(path) : nullptr;
  if (!a && error.empty()) error = db ? path + ": " + db->ErrorFor(path) : "no asset database";
  return a;
}

// The road mesh stretched along x so that each repeated copy covers `metres` of track.
std::shared_ptr<engine::Mesh> Stretched(const engine::Mesh& road, float metres) {
  // Works on a clone, since the road mesh belongs to the shared description. The source is 1 m
  // along x, so a factor of 25 makes a copy 25 m long.
  std::shared_ptr<engine::Mesh> copy = road.Clone();
  for (Vector3& v : copy->vertices) v.x *= metres;
  copy->RecalculateBounds();
  copy->MarkChanged();
  return copy;
}

// Keeps a dressing object beside the road: pushed out sideways from the main spline.
void KeepOffRoad(SceneObject& o, const Spline& main) {
  // The offset is measured along the horizontal right of the nearest point on the spline; for a
  // tangent along +z that is +x. An object at 1.2 m moves 2.3 m out to 3.5 m, one at -1 m moves to
  // -3.5 m, and one exactly on the line goes right. The tangent must not be vertical, or the cross
  // product has no direction to normalise.
  Vector3 p = o.transform().position();
  CurveSample s = main.GetProjectionSample(p);
  Vector3 right = glm::normalize(glm::cross(Vector3(0, 1, 0), s.tangent));
  const float lateral = glm::dot(p - s.location, right);
  if (std::fabs(lateral) >= ChallengeTrack::kScenery) return;
  const float side = lateral < 0 ? -1.0f : 1.0f;
  o.transform().SetPosition(p + right * (side * ChallengeTrack::kScenery - lateral));
}

SceneObject* AddMesh(const std::string& name, SceneObject& parent, std::shared_ptr<engine::Mesh> mesh,
                     std::shared_ptr<engine::Material> material) {
  SceneObject* o = engine::CreateObject(name, &parent.transform());
  o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return o;
}

}  // namespace

// Hashes the seed and takes the remainder, so the choice depends only on the two arguments. A
// count of 0 gives 0, which is no valid index, so the caller must rule out an empty list. Changing
// the count can change which description any seed plays.
size_t ChallengeTrack::Pick(int seed, size_t count) {
  if (count == 0) return 0;
  // A few rounds of mixing, so that neighbouring days play different descriptions.
  uint32_t h = static_cast<uint32_t>(seed);
  // The shifts bring high bits down and the multiplications carry low bits up, so that the
  // remainder depends on the whole seed. Unsigned arithmetic makes the overflow well defined, for
  // negative seeds as well.
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h % count;
}

// Checks the description and loads the fixed assets before it creates anything, so the early
// returns leave nothing behind; later failures destroy the root, under which all the new objects
// hang. `layout` is filled only on success.
SceneObject* ChallengeTrack::Build(const ChallengeData& data, const std::string& dataPath, int seed, std::string& error,
                                   Layout* layout) {
  error.clear();
  auto fail = [&](const std::string& why) -> SceneObject* {
    error = dataPath + ": " + why;
    return nullptr;
  };
  if (!data.course.data) return fail("/course: no course to generate from");
  if (!data.set) return fail("/set: no material set");
  if (!data.road) return fail("/road: no road mesh");
  auto startMesh = LoadAsset<engine::Mesh>(kStartMesh, error);
  auto lowFriction = LoadAsset<engine::PhysicMaterial>(kLowFriction, error);
  auto waterPlane = LoadAsset<engine::Mesh>(kWaterPlane, error);
  // LoadAsset has already written the reason, here without the description's path in front.
  if (!startMesh || !lowFriction || !waterPlane) return nullptr;

  // The description is shared; the seed goes into a copy.
  LevelData course;
  course.seed = seed;
  course.length = data.course.data->length;
  course.sideMultiplayer = data.course.data->sideMultiplayer;
  course.topView = data.course.data->topView;
  course.objectsToSpawn = data.course.data->objectsToSpawn;
  // Must come before anything that draws a random number. Adding, removing or reordering draws
  // after this changes the tracks that existing seeds give.
  engine::Random::InitState(static_cast<uint32_t>(seed));
  const int track = engine::Layers::NameToLayer("Track");

  SceneObject* root = engine::CreateObject("Challenge " + std::to_string(seed));
  root->AddComponent<Spline>();
  // Behind the origin, where the snake waits; the generated road starts at the origin.
  SceneObject* start = AddMesh("Road_start", *root, startMesh, data.set->bigSplineMat);
  // The mesh ends at 8 m along its own z, so placing it at -8 brings that end to z = 0.
  start->transform().SetPosition(Vector3(0, 0, -kStartEnd));
  start->SetLayer(track);
  start->GetComponent<engine::MeshRenderer>()->shadowCastingMode = engine::ShadowCastingMode::Off;
  start->SetStatic(true);
  start->AddComponent<engine::MeshCollider>()->SetMaterial(lowFriction);
  start->GetComponent<engine::MeshCollider>()->SetSharedMesh(startMesh);

  SceneObject* generatorObject = engine::CreateObject("Generated track", &root->transform());
  auto* generator = generatorObject->AddComponent<SplineLevelGenerator>();
  generator->generateSurface = true;
  generator->surfaces.push_back({"Road", Stretched(*data.road, data.tileLength.metres), data.set->bigSplineMat,
                                 Vector3(0, 0, kRoadStart), track, 0});
  generator->waterStones = data.waterStones;
  try {
    generator->GenerateSurfaces(course);
    // The generator's first node leaves the origin backwards, and the road laid along it would
    // fold over itself there: turned forward, the road runs straight on from the start road.
    if (Spline* road = SplineLevelGenerator::motionSpline(); road && !road->nodes.empty()) {
      road->nodes.front()->SetDirection(Vector3(0, 0, 0.5f));
      // The curves take up the new direction before the tiling lays its meshes along them.
      road->RefreshCurves();
      if (auto* tiling = road->GetComponent<TrackTiling>()) tiling->CreateMeshes();
    }
    // Bent now, not at the frame's end: the dressing below casts its rays onto the road.
    for (MeshBender* bender : generatorObject->GetComponentsInChildren<MeshBender>()) bender->Compute();
  } catch (const std::exception& e) {
    engine::Destroy(root);
    return fail(std::string("the road could not be laid: ") + e.what());
  }

  auto* level = root->AddComponent<LevelPrefab>();
  level->levelPrefabData = data.set;
  level->GenerateMainSpline();
  Spline* main = level->m_spline.Get();
  // Checked before the loop below, which reads a curve for each pair of neighbouring nodes.
  if (!main || main->curves.empty()) {
    engine::Destroy(root);
    return fail("the generated course has no curves");
  }

  // The rules see the main spline as one wide piece, from the last node at the origin on.
  std::vector<levelgen::CourseNode> nodes;
  // Distance along the main spline of each node kept in `nodes`; the two lists grow together and
  // must stay equal in length.
  std::vector<float> along;
  float distance = 0;
  for (size_t i = 0; i < main->nodes.size(); ++i) {
    if (i > 0) distance += main->curves[i - 1]->Length;
    // Drops a node when the curve after it has practically no length, so of several nodes on one
    // spot the last stays. With curves of 0 and 10 m the first node goes and the others lie at 0
    // and 10. The final node has no curve after it and is kept.
    if (i + 1 < main->nodes.size() && main->curves[i]->Length < 1e-4f) continue;
    nodes.push_back({main->nodes[i]->position, main->nodes[i]->direction});
    along.push_back(distance);
  }
  const levelgen::Course rules = levelgen::CourseThrough(nodes, along, main->Length, false);
  const levelgen::Road road{kRoadHalfWidth, data.curbHeight, data.curbWidth, kFloor};
  const levelgen::FoodLine food{LevelPrefab::kFirstFoodDistance, level->foodSpawnStep};
  const levelgen::Piece& piece = rules.pieces.front();

  std::vector<Placed> placed;
  for (const ChallengeData::Obstacles& wanted : data.obstacles)
    for (int n = 0; n < wanted.count; ++n) {
      // The sideways range, measured from the centre line, in which this kind may stand.
      const levelgen::Across across = levelgen::LateralSpan(wanted.thing, road);
      bool found = false;
      for (int attempt = 0; attempt < kTriesPerObject && !found; ++attempt) {
        const float s = engine::Random::Range(0.0f, piece.length);
        // Picks evenly between the two limits: with 0.4 and 1.2, a draw of 0.5 gives 0.8.
        float lateral = across.near + (across.far - across.near) * engine::Random::value();
        // Negative is left. A kind bound to the left skips the coin toss, and so takes one random
        // number fewer per try.
        if (across.leftOnly || engine::Random::value() < 0.5f) lateral = -lateral;
        Placed candidate = levelgen::PlaceAt(rules, 0, s, {wanted.thing, s, lateral}, road);
        // An empty answer means fair. The candidate is judged against what already stands, so
        // kinds listed early in the description find room more easily than later ones.
        if (!levelgen::Unfairness(rules, placed, candidate, road, food).empty()) continue;
        placed.push_back(candidate);
        found = true;
      }
      // Not an error: the track is still built, with fewer objects than asked for.
      if (!found)
        engine::Log::Info(dataPath + ": no fair place left for another " + levelgen::KindOf(wanted.thing).name);
    }
  try {
    levelgen::PlaceCrowd(rules, placed, data.crowd, road, food);
  } catch (const std::invalid_argument& e) {
    // A crowd that cannot be placed is logged and does not stop the build.
    engine::Log::Info(dataPath + ": " + e.what());
  }

  SceneObject* objects = engine::CreateObject("World objects", &root->transform());
  int coloured = 0;
  for (const Placed& p : placed) {
    const levelgen::Kind& k = levelgen::KindOf(p.thing);
    // A "%s" in the file name marks a kind with several coloured templates. The counter advances
    // only for these, so they take numbers 0, 1, 2 in order whatever stands between them.
    const bool colours = std::string(k.file).find("%s") != std::string::npos;
    auto tpl = LoadAsset<engine::ObjectTemplate>(levelgen::TemplateFile(p.thing, colours ? coloured++ : 0), error);
    if (!tpl) {
      engine::Destroy(root);
      return fail("a world object's template did not load: " + error);
    }
    SceneObject* o = engine::Instantiate(tpl, p.position, engine::math::Euler(Vector3(0, p.yaw + k.turn, 0)),
                                         &objects->transform());
    if (!o) continue;
    // Walls take the set's wall material, as the shipped locations' walls do.
    for (engine::MeshRenderer* r : o->GetComponentsInChildren<engine::MeshRenderer>())
      if (engine::TypeRegistry::FindComponentOfType(r->gameObject(), "Obstacle")) {
        level->MaterialSettings(r, data.set->wallMat);
        level->walls.push_back(r);
      }
  }

  // Water under the whole course, its collider on the default layer for the stones' ray.
  float farSide = 0;
  // The course may wander to either side, so the water is sized by its widest node: 10 m out gives
  // a width of 2 * (10 + 40) = 100 m.
  for (const auto& n : main->nodes) farSide = std::max(farSide, std::fabs(n->position.x));
  SceneObject* water = AddMesh("Water", *root, waterPlane, data.water);
  water->GetComponent<engine::MeshRenderer>()->receiveShadows = false;
  const Vector3 size = waterPlane->bounds().size();
  const float width = 2 * (farSide + 40), length = main->Length + 120;
  // Centred on half the spline's length. For 500 m the water is 620 m long and runs from z = -60
  // to 560, which assumes a course that heads along z.
  water->transform().SetPosition(Vector3(0, kWaterDepth, main->Length / 2));
  // Scales the plane from its own size to the wanted one; the lower bound avoids dividing by zero
  // for a mesh with no extent.
  water->transform().SetLocalScale(Vector3(width / std::max(size.x, 1e-3f), 1, length / std::max(size.z, 1e-3f)));
  // Sized in the mesh's own units, because the object's scale stretches the collider along with
  // the plane.
  water->AddComponent<engine::BoxCollider>()->SetSize(Vector3(size.x, 0.1f, size.z));

  // The stones need the water's collider in place, so these calls stay below it.
  generator->GenerateWaterItems(course);
  generator->GenerateStones(course);
  generator->GenerateFinish(course);
  // Done before the layout is filled, so that the layout holds the final positions.
  for (const auto& ref : generator->spawned)
    if (SceneObject* o = ref.Get()) KeepOffRoad(*o, *main);

  if (layout) {
    layout->nodes.clear();
    for (const auto& n : main->nodes) {
      layout->nodes.push_back(n->position);
      layout->nodes.push_back(n->direction);
    }
    layout->objects = placed;
    layout->course = rules;
    layout->road = road;
    layout->food = food;
    layout->dressing.clear();
    for (const auto& ref : generator->spawned)
      if (SceneObject* o = ref.Get()) layout->dressing.push_back({o->name(), o->transform().position()});
    if (SceneObject* f = generator->finishPlatform.Get()) layout->dressing.push_back({f->name(), f->transform().position()});
  }
  return root;
}

// Feeds nodes, objects and dressing in list order, so the same things in another order give
// another digest.
std::string ChallengeTrack::Digest(const Layout& layout) {
  // FNV-1a over whole centimetres and tenths of a degree: the last bits of a float, which another
  // machine's maths library may round otherwise, never reach it.
  uint64_t h = 1469598103934665603ULL;
  // Takes the eight bytes from the lowest up by shifting, so the result does not depend on the
  // machine's byte order.
  auto mix = [&](int64_t v) {
    for (int b = 0; b < 8; ++b) {
      h ^= static_cast<uint64_t>(v >> (8 * b)) & 0xff;
      h *= 1099511628211ULL;
    }
  };
  // Rounds to the nearest centimetre: 1.234 m becomes 123 and -0.456 m becomes -46. Two values
  // that differ by a hair can still part if they lie on either side of a half.
  auto cm = [](float v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * 100.0)); };
  auto point = [&](const Vector3& p) {
    mix(cm(p.x));
    mix(cm(p.y));
    mix(cm(p.z));
  };
  for (const Vector3& p : layout.nodes) point(p);
  for (const Placed& p : layout.objects) {
    mix(static_cast<int64_t>(p.thing));
    point(p.position);
    // A yaw of 90.04 degrees counts as 900, the same as 90.
    mix(std::llround(static_cast<double>(p.yaw) * 10.0));
  }
  for (const auto& [name, p] : layout.dressing) {
    for (char c : name) mix(c);
    point(p);
  }
  // Sixteen hex digits, padded with zeros, and the terminator.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}
