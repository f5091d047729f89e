// Loading a location: from the start of its preparation (the controller's first frame: the
// template instantiated, the main spline built, the food laid) to the finish placed at the end
// of the main spline, after every track piece has been bent and given its collider one a
// frame. Location 12, the longest. Frames run headless on the virtual clock, as the game's own
// loop does, so the time includes the frames' physics steps and the bends at the frames' ends.
// Also the main spline and food alone, the part that runs before the location's first frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/PlayerData.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LocationController.h"
#include "game/world/Food.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

fs::path Assets() {
  const char* env = std::getenv("SERPENT_ASSETS");
  return env && *env ? fs::path(env) : fs::path(SERPENT_BENCH_ASSETS);
}

// What the game has open while it plays: settings store, project settings, asset database.
struct Game {
  testsupport::TempDir tmp{"serpent-bench-level-"};
  const fs::path& save = tmp.path();
  std::unique_ptr<engine::SettingsStore> store;
  engine::ProjectSettings project;
  std::unique_ptr<engine::AssetDatabase> db;
  Game() {
    engine::Log::SetQuiet(true);
    store = std::make_unique<engine::SettingsStore>(save);
    project = engine::ProjectSettings::Load(Assets());
    project.ApplyToCore();
    db = std::make_unique<engine::AssetDatabase>(Assets());
    engine::AssetDatabase::SetCurrent(db.get());
  }
  ~Game() {
    engine::AssetDatabase::SetCurrent(nullptr);
    db.reset();
    store.reset();
  }
};

std::vector<std::string> Locations() {
  std::vector<std::string> out;
  for (int i = 1; i <= 12; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "levels/Location%02d.template.json", i);
    out.push_back(name);
  }
  return out;
}

void BM_PrepareLocationToFinish(benchmark::State& state) {
  Game game;
  const int index = static_cast<int>(state.range(0)) - 1;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<engine::Runtime>();
    PlayerData::setCurSceneIndex(index);
    engine::SceneObject* o = engine::CreateObject("Level");
    auto* loc = o->AddComponent<LocationController>();
    loc->levelSlineMeshes = Locations();
    loc->finishObj = game.db->Load<engine::ObjectTemplate>("resources/ScorePlatform.template.json");
    loc->lowFriction = game.db->Load<engine::PhysicMaterial>("levels/LowFriction.asset.json");
    state.ResumeTiming();
    long start = runtime->time().frameCount;
    while (!loc->createdFinishObj && runtime->time().frameCount - start < 1000) runtime->Frame(1.0f / 60.0f);
    frames = runtime->time().frameCount - start;
    state.PauseTiming();
    if (!loc->createdFinishObj) state.SkipWithError("the location never got its finish");
    runtime.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_PrepareLocationToFinish)->Arg(12)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MainSplineAndFood(benchmark::State& state) {
  Game game;
  auto tpl = game.db->Load<engine::ObjectTemplate>(Locations()[static_cast<size_t>(state.range(0)) - 1]);
  auto runtime = std::make_unique<engine::Runtime>();
  engine::SceneObject* root = engine::Instantiate(tpl);
  LevelPrefab* layout = root->GetComponent<LevelPrefab>();
  size_t food = 0;
  for (auto _ : state) {
    layout->GenerateMainSpline();
    layout->GenerateFoodOnSpline();
    state.PauseTiming();
    std::vector<Food*> items = engine::FindObjectsOfType<Food>();
    food = items.size();
    for (Food* f : items) engine::DestroyImmediate(f->gameObject());
    state.ResumeTiming();
  }
  state.counters["food"] = static_cast<double>(food);
}
BENCHMARK(BM_MainSplineAndFood)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
