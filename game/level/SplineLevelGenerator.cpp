/*
 * Builds a track from a LevelData in a coroutine and holds the operations that dress it. With
 * generateSurface on, each surface entry becomes a child object with its own spline and tiled
 * mesh, and that spline joins a static list whose first entry the items and the finish are
 * measured along. Items are dropped onto the surface by raycast, so they need the splines and
 * colliders to be there first. Items and stones draw from one shared random generator, so the
 * order of those calls shapes the result.
 */
#include "game/level/SplineLevelGenerator.h"

#include <cmath>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/LevelData.h"
#include "game/track/Spline.h"
#include "game/track/SplineNode.h"
#include "game/track/TrackTiling.h"

using engine::Vector3;

std::vector<engine::Ref<Spline>> SplineLevelGenerator::splines;
engine::Ref<SplineLevelGenerator> SplineLevelGenerator::get;

namespace {
// Reaches only the children that exist at the time of the call, so it has to run after the tiles
// are made.
void SetLayerRecursively(engine::SceneObject* o, int layer) {
  o->SetLayer(layer);
  for (engine::Transform* c : o->transform().children()) SetLayerRecursively(c->gameObject(), layer);
}
}  // namespace

void SplineLevelGenerator::Awake() { get = this; }

// The list is static and outlives this object: left filled, motionSpline would go on answering
// from a level that is gone.
void SplineLevelGenerator::OnDestroy() { splines.clear(); }

Spline* SplineLevelGenerator::motionSpline() { return splines.empty() ? nullptr : splines.front().Get(); }

void SplineLevelGenerator::GenerateLevel(std::shared_ptr<LevelData> data) {
  // The generator's own m_levelData wins; the argument counts only when that field is null. With
  // both null the routine still starts and logs the lack itself.
  if (!data || m_levelData) data = m_levelData;
  StartRoutine(IEGenerateLevel(std::move(data)));
}

engine::Routine SplineLevelGenerator::IEGenerateLevel(std::shared_ptr<LevelData> data) {
  const auto& children = transform()->children();
  if (!children.empty()) {
    if (generateSurface) {
      // A copy, so that the loop does not depend on the child list while its objects are being
      // destroyed.
      std::vector<engine::Transform*> old(children.begin(), children.end());
      for (engine::Transform* c : old) engine::Destroy(c->gameObject());
    } else if (Spline* found = gameObject()->GetComponentInChildren<Spline>(true)) {
      // With generateSurface off, a spline already below this object serves as the track.
      splines.push_back(found);
    }
  }
  co_await engine::EndOfFrame();
  // Tested after the old children were given up, so with generateSurface on a run without data
  // leaves no surfaces.
  if (!data) {
    engine::Log::Error("SplineLevelGenerator on '" + gameObject()->name() + "' has no level data to generate from", this);
    co_return;
  }
  // The same seed repeats the same items and stones as long as the draws that follow come in the
  // same order.
  engine::Random::InitState(static_cast<uint32_t>(data->seed));
  if (generateSurface) GenerateSurfaces(*data);
  Spline* motion = motionSpline();
  std::ostringstream text;
  text << "generated surface with length: " << (motion ? motion->Length : 0.0f);
  engine::Log::Info(text.str(), this);
  // Ending after a pause and a further physics step keeps a caller that awaits this routine from
  // raycasting in the very frame the colliders were made.
  co_await engine::WaitSeconds(0.3f);
  co_await engine::NextPhysicsStep();
}

// Height is 0 and no surface offset is included. A curve value of 0.5 with a sideMultiplayer of 20
// gives x = 10.
Vector3 SplineLevelGenerator::GetNodePos(const LevelData& data, float progress, float zPos) {
  return Vector3(data.topView.Evaluate(progress) * data.sideMultiplayer, 0, zPos);
}

void SplineLevelGenerator::GenerateSurfaces(const LevelData& data) {
  for (const SurfaceData& e : surfaces) {
    engine::SceneObject* surface = engine::CreateObject(e.name);
    surface->transform().SetParent(transform(), true);
    Spline* spline = surface->AddComponent<Spline>();
    // The fraction is cut off: 95 m gives 9 steps. Below 10 m the loop is skipped, and only the
    // node at the origin remains.
    const int count = static_cast<int>(data.length / NODESTEPDIST);
    spline->nodes.clear();
    spline->AddNode(std::make_shared<SplineNode>(Vector3(0), Vector3(0, 0, -0.5f)));
    Vector3 p(0), r(0);
    for (int i = 0; i < count; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(count);
      const Vector3 q = r;
      // Zero stands for "not set yet"; later passes reuse the point worked out as n.
      if (p == Vector3(0)) p = GetNodePos(data, t, static_cast<float>(i) * NODESTEPDIST) + e.offset;
      r = p;
      // The next point takes the curve at this step's t, so the side course trails z by one step:
      // with 10 steps, the point at z = 20 reads the curve at 0.1.
      const Vector3 n = GetNodePos(data, t, static_cast<float>(i + 1) * NODESTEPDIST) + e.offset;
      // Parallel to the line from the previous point to the next, which keeps the bend smooth. On
      // a straight these lie 20 m apart, so the arm is 4.3 m. The first point has no predecessor
      // and gets a fixed arm.
      const Vector3 arm = i == 0 ? Vector3(0, 0, 1) : (n - q) * 0.215f;
      spline->AddNode(std::make_shared<SplineNode>(p, p + arm));
      p = n;
    }
    auto* tiling = surface->AddComponent<TrackTiling>();
    tiling->mode = FillingMode::Repeat;
    tiling->mesh = e.mesh;
    tiling->material = e.material;
    tiling->generateCollider = true;
    spline->RefreshCurves();
    if (e.mesh) {
      tiling->CreateMeshes();
    } else {
      // The spline is still kept below, so a surface without a mesh can serve as the motion
      // spline.
      engine::Log::Error("SplineLevelGenerator: surface '" + e.name + "' has no mesh to lay", this);
    }
    if (auto* renderer = surface->GetComponentInChildren<engine::MeshRenderer>(true))
      renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
    splines.push_back(spline);
    SetLayerRecursively(surface, e.layer);
  }
}

void SplineLevelGenerator::GenerateWaterItems(const LevelData& data) {
  Spline* motion = motionSpline();
  if (!motion) {
    engine::Log::Error("SplineLevelGenerator: no motion spline to lay items along", this);
    return;
  }
  const float length = motion->Length - 25;
  engine::Collider* surface = motion->gameObject()->GetComponentInChildren<engine::MeshCollider>(true);
  const int steps = static_cast<int>(std::nearbyint(length / OBJECTSTEPDISTANCE));
  engine::Log::Info("Steps count : " + std::to_string(steps), this);
  std::vector<int> placed(data.objectsToSpawn.size(), 0);
  for (int i = 0; i < steps; ++i) {
    const float d = static_cast<float>(i) * OBJECTSTEPDISTANCE;
    if (d < 45) continue;
    int kind = -1;
    for (size_t k = 0; k < data.objectsToSpawn.size(); ++k) {
      const GeneratedObject& o = data.objectsToSpawn[k];
      if (o.itemCount <= 0 || o.spawnStartDistance > d) continue;  // a kind without a count is never spaced
      // A kind is due once zSize plus the distance since its start exceeds its spacing times the
      // items counted so far. With length 200, itemCount 10, start 45 and zSize 0 the spacing is
      // 20 m, and items fall at 50, 70 and 90. The first due kind in list order wins; one passed
      // over stays due for a later step.
      if (o.zSize + (d - o.spawnStartDistance) - (length / static_cast<float>(o.itemCount)) * static_cast<float>(placed[k]) > 0) {
        kind = static_cast<int>(k);
        break;
      }
    }
    if (kind < 0) continue;
    const GeneratedObject& o = data.objectsToSpawn[static_cast<size_t>(kind)];
    const Vector3 at = motion->GetSampleAtDistance(d).location;
    engine::RaycastHit hit;
    // Tests this one collider, from 5 m above the spline to 5 m below it, so other objects cannot
    // catch the ray.
    if (surface && o.item && surface->Raycast(engine::Ray(at + Vector3(0, 5, 0), Vector3(0, -1, 0)), hit, 10)) {
      if (engine::SceneObject* item = engine::Instantiate(o.item)) {
        // The template's own position serves as an offset from the ground point.
        item->transform().SetPosition(hit.point + item->transform().position());
        item->SetName(item->name() + "_" + std::to_string(i));
        item->transform().Translate(Vector3(engine::Random::Range(-10.0f, 10.0f), 0, 0), true);
        item->transform().SetLocalScale(item->transform().localScale() +
                                        Vector3(1) * engine::Random::Range(0.0f, o.randomAddScale));
        spawned.push_back(item);
      }
    }
    // Counted even when the ray missed or nothing was created, so a failed spot is given up
    // instead of tried again at the next step.
    ++placed[static_cast<size_t>(kind)];
  }
}

void SplineLevelGenerator::GenerateStones(const LevelData& data) {
  const int ground = engine::Layers::GetMask({"Default"});
  for (int i = 0; i < 10; ++i) {
    const float z = data.length / 10 * static_cast<float>(i);
    const float progress = data.length > 0 ? z / data.length : 0;
    // progress runs from 0 to 0.9 in tenths, so only the spot at the start is dropped. A length of
    // 0 gives no stones.
    if (progress < OBSTACLESSTART) continue;
    const Vector3 pos = GetNodePos(data, progress, z);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(pos + Vector3(0, 3, 0), Vector3(0, -1, 0), hit, 100, ground,
                                  engine::QueryTriggerInteraction::Ignore))
      engine::Log::Error("Raycast failed", this);
    const float r = engine::Random::Range(-10.0f, 10.0f);
    if (waterStones.empty()) continue;
    const auto& tpl = waterStones[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(waterStones.size())))];
    engine::SceneObject* stone = tpl ? engine::Instantiate(tpl, Vector3(pos.x + r, pos.y, pos.z),
                                                           engine::math::AngleAxis(180, Vector3(0, 1, 0)))
                                     : nullptr;
    // Drawn even when the chosen template is null, so an empty entry does not shift the random
    // numbers of later stones.
    const float scale = engine::Random::Range(1.4f, 2.4f);
    if (stone) {
      stone->transform().SetLocalScale(Vector3(1) * scale);
      spawned.push_back(stone);
    }
  }
}

void SplineLevelGenerator::GenerateFinish(const LevelData& data) {
  Spline* motion = motionSpline();
  if (!motion) return;
  auto tpl = engine::Resources::Load<engine::ObjectTemplate>("ScorePlatform");
  if (!tpl) return;
  // The distance comes from the described length, not from the spline's own Length.
  const Vector3 at = motion->GetSampleAtDistance(data.length + 5).location;
  if (engine::SceneObject* finish = engine::Instantiate(tpl)) {
    finish->transform().SetPosition(at + finish->transform().position());
    finishPlatform = finish;
  }
}

namespace engine {
// {"name": "Water", "mesh": "levels/meshes/Water.asset.json", "material": "...", "offset": [0, -0.2, 0],
//  "layer": 4, "dripsAngle": 0}
template <>
struct FieldCodec<SplineLevelGenerator::SurfaceData> {
  static void Read(const DataValue& v, SplineLevelGenerator::SurfaceData& out, LoadContext& ctx) {
    // Back to the defaults first, so a key left out does not keep a value from before.
    out = SplineLevelGenerator::SurfaceData{};
    if (!v.isObject()) v.Expected("a SurfaceData object");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "name") FieldCodec<std::string>::Read(f, out.name, ctx);
      else if (key == "mesh") FieldCodec<std::shared_ptr<Mesh>>::Read(f, out.mesh, ctx);
      else if (key == "material") FieldCodec<std::shared_ptr<Material>>::Read(f, out.material, ctx);
      else if (key == "offset") FieldCodec<Vector3>::Read(f, out.offset, ctx);
      else if (key == "layer") FieldCodec<int>::Read(f, out.layer, ctx);
      else if (key == "dripsAngle") FieldCodec<float>::Read(f, out.dripsAngle, ctx);
      else f.Fail("\"SurfaceData\" has no field \"" + key + "\"");
    }
  }
};
}  // namespace engine

// spawned and finishPlatform are left out, being results of a run and not settings.
SERPENT_REGISTER(SplineLevelGenerator) {
  type.Field("m_levelData", &SplineLevelGenerator::m_levelData);
  type.Field("generateSurface", &SplineLevelGenerator::generateSurface);
  type.Field("surfaces", &SplineLevelGenerator::surfaces);
  type.Field("trees", &SplineLevelGenerator::trees);
  type.Field("waterStones", &SplineLevelGenerator::waterStones);
  type.Field("landProps", &SplineLevelGenerator::landProps);
  type.Field("scales", &SplineLevelGenerator::scales);
}
