// Costs of the snake's body that grow with its length, on the shipped snake templates:
//   BM_AddBodySegment/N        one segment eaten by a snake of N segments (save, insert, lay out,
//                              re-link the hinge chain, re-skin three segments, restore)
//   BM_RemovalRelink/100       the synchronous end of a removal at 100 segments (the chain is
//                              re-linked and every segment re-skinned)
//   BM_PhysicsStep100          one frame holding one physics step of a tapped 100-segment snake
//                              running on a bent 4 m road with walls
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/ProjectSettings.h"
#include "engine/render/Mesh.h"
#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "game/ui/UIPlayRect.h"

using engine::Vector3;

namespace {

std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("SERPENT_ASSETS")) return env;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// A runtime on the shipped assets with a core controller (kept from starting) and a touch area.
struct World {
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::AssetDatabase> db;
  World() {
    engine::Log::SetQuiet(true);
    engine::Log::SetEnabled(false);
    runtime = std::make_unique<engine::Runtime>();
    engine::ProjectSettings::Load(AssetsDir()).ApplyToCore();
    db = std::make_unique<engine::AssetDatabase>(AssetsDir());
    engine::AssetDatabase::SetCurrent(db.get());
    CoreController::gameState = EGameState::Menu;
    runtime->CreateObject("CoreRig")->AddComponent<CoreController>()->SetEnabled(false);
    runtime->CreateObject("PlayRect")->AddComponent<UIPlayRect>();
  }
  ~World() {
    runtime.reset();
    engine::AssetDatabase::SetCurrent(nullptr);
  }
  SnakeController* Snake(int segments) {
    std::string text = R"({"template": "snake/Snake.template.json", "overrides": [{"path": ".", "component": "SnakeBuilder",
        "fields": {"startSegmentsCount": )" + std::to_string(segments - 3) + "}}]}";
    auto tpl = std::make_shared<engine::ObjectTemplate>(engine::DataValue::Parse(text, "bench snake"), "bench snake");
    engine::SceneObject* head = engine::Instantiate(tpl, Vector3(0, 0.3f, 0), engine::Quaternion(1, 0, 0, 0));
    return head ? head->GetComponent<SnakeController>() : nullptr;
  }
};

// Floor and walls across z, along x (the track direction of a bent mesh).
std::shared_ptr<engine::Mesh> Road(int rows) {
  auto m = std::make_shared<engine::Mesh>();
  for (int r = 0; r <= rows; ++r) {
    float x = static_cast<float>(r) / static_cast<float>(rows);
    for (Vector3 p : {Vector3(x, 0.6f, -2), Vector3(x, 0, -2), Vector3(x, 0, 2), Vector3(x, 0.6f, 2)}) m->vertices.push_back(p);
  }
  for (int r = 0; r < rows; ++r) {
    int a = r * 4, b = a + 4;
    for (int k = 0; k < 3; ++k) m->triangles.insert(m->triangles.end(), {a + k, a + k + 1, b + k, a + k + 1, b + k + 1, b + k});
  }
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

void BM_AddBodySegment(benchmark::State& state) {
  World w;
  const int n = static_cast<int>(state.range(0));
  if (!w.Snake(n)) {
    state.SkipWithError("the snake template did not build");
    return;
  }
  SnakeBuilder& b = *SnakeBuilder::get;
  for (auto _ : state) {
    b.AddBodySegment();
    state.PauseTiming();
    // Back to n: the new segment (just ahead of the tail) goes again.
    auto& list = b.snakeFragments;
    engine::DestroyImmediate(list[list.size() - 2]->gameObject());
    list.erase(list.end() - 2);
    state.ResumeTiming();
  }
  state.counters["segments"] = static_cast<double>(b.snakeFragments.size());
}
BENCHMARK(BM_AddBodySegment)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RemovalRelink(benchmark::State& state) {
  World w;
  const int n = static_cast<int>(state.range(0));
  if (!w.Snake(n)) {
    state.SkipWithError("the snake template did not build");
    return;
  }
  SnakeBuilder& b = *SnakeBuilder::get;
  for (auto _ : state) {
    // What the removal routine does once its segment has faded: out of the list, every
    // remaining segment re-skinned, the chain re-linked.
    auto& list = b.snakeFragments;
    engine::DestroyImmediate(list[list.size() - 2]->gameObject());
    list.erase(list.end() - 2);
    for (auto& f : list) f->isDirty = true;
    b.SavePositions();
    b.SetBindPose();
    b.SetupHingedJoints();
    b.ReskinDirtySegments();
    b.LoadSnakePosition();
    state.PauseTiming();
    b.AddBodySegment();
    state.ResumeTiming();
  }
  state.counters["segments"] = static_cast<double>(b.snakeFragments.size());
}
BENCHMARK(BM_RemovalRelink)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep100(benchmark::State& state) {
  World w;
  // 160 m straight (the snake lies on it, 100 m in), then gentle bends, far more than the
  // measured steps cover.
  Spline* s = w.runtime->CreateObject("track")->AddComponent<Spline>();
  for (int i = 0; i <= 30; ++i) {
    float z = 20.0f * static_cast<float>(i), x = i <= 8 ? 0 : 3 * std::sin(static_cast<float>(i - 8) * 0.5f);
    s->nodes.push_back(std::make_shared<SplineNode>(Vector3(x, 0, z), Vector3(x, 0, z + 6)));
  }
  s->RefreshCurves();
  auto* tiling = s->gameObject()->AddComponent<TrackTiling>();
  tiling->mesh = Road(1500);
  tiling->mode = FillingMode::StretchToInterval;
  tiling->generateCollider = true;
  tiling->CreateMeshes();
  engine::SceneObject* layout = w.runtime->CreateObject("layout");
  layout->SetActive(false);
  auto* prefab = layout->AddComponent<LevelPrefab>();
  prefab->m_spline = s;
  LevelPrefab::get = prefab;
  SnakeController* snake = w.Snake(100);
  if (!snake) {
    state.SkipWithError("the snake template did not build");
    return;
  }
  // The body starts behind the origin: move the whole snake onto the road.
  for (auto& f : SnakeBuilder::get->snakeFragments)
    f->transform()->SetPosition(f->transform()->position() + Vector3(0, 0, 100));
  const float dt = engine::Time::fixedDeltaTime();
  for (int i = 0; i < 100; ++i) w.runtime->Frame(dt);
  CoreController::get->StartGame();
  for (int i = 0; i < 100; ++i) w.runtime->Frame(dt);  // up to speed
  for (auto _ : state) w.runtime->Frame(dt);
  state.counters["distance_m"] = snake->curDistanceInCurv;
  state.counters["head_y"] = snake->transform()->position().y;
}
BENCHMARK(BM_PhysicsStep100)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
