// A physics step with the shipped characters on a floor, one Runtime frame of one 0.02 s step:
//   BM_IdleCharacters/20:   twenty characters idling (animator posing, ragdoll parts kinematic)
//   BM_FlyingRagdolls/10:   ten ragdolls thrown into the air and tumbling onto the floor
// The ragdolls are thrown again every 100 steps so the measured steps keep them flying.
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
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/world/JointsManager.h"

namespace fs = std::filesystem;

namespace {

// An environment value that is set but empty counts as unset, so the directory compiled into the
// benchmark is used then.
fs::path Assets() {
  const char* env = std::getenv("SERPENT_ASSETS");
  return env && *env ? fs::path(env) : fs::path(SERPENT_BENCH_ASSETS);
}

// Builds the scene the benchmarks step: a floor and `count` characters, with their JointsManagers
// kept for throwing.
struct Scene {
  engine::ProjectSettings project;
  std::unique_ptr<engine::AssetDatabase> db;
  std::unique_ptr<engine::Runtime> runtime;
  std::vector<JointsManager*> characters;

  explicit Scene(int count) {
    engine::Log::SetQuiet(true);
    project = engine::ProjectSettings::Load(Assets());
    project.ApplyToCore();
    db = std::make_unique<engine::AssetDatabase>(Assets());
    engine::AssetDatabase::SetCurrent(db.get());
    runtime = std::make_unique<engine::Runtime>();
    runtime->Module<engine::PhysicsWorld>();
    engine::SceneObject* floor = runtime->CreateObject("Floor");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, the height the
    // characters are placed at.
    floor->transform().SetPosition(engine::Vector3(0, -0.5f, 0));
    floor->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(200, 1, 200));
    const char* variants[] = {"Red", "Blue", "Green", "Yellow"};
    for (int i = 0; i < count; ++i) {
      auto tpl = db->Load<engine::ObjectTemplate>(std::string("characters/Character") + variants[i % 4] + ".template.json");
      // Rows of five, 3 units apart both ways: character 7 goes to (6, 0, 3).
      engine::SceneObject* o = engine::Instantiate(tpl, engine::Vector3(static_cast<float>(i % 5) * 3, 0, static_cast<float>(i / 5) * 3),
                                                   engine::Quaternion(1, 0, 0, 0));
      characters.push_back(o->GetComponent<JointsManager>());
    }
  }
  ~Scene() {
    // The runtime goes first, so its objects are torn down while the asset database is still
    // current; only then is the current pointer cleared, before the member it points to is freed.
    runtime.reset();
    engine::AssetDatabase::SetCurrent(nullptr);
  }
  void Step() { runtime->Frame(0.02f); }
  void Throw() {
    // The sideways speed cycles through -1, 0 and 1 by index, so neighbours in a row part in the
    // air.
    for (size_t i = 0; i < characters.size(); ++i)
      characters[i]->ApplyVelocity(engine::Vector3(static_cast<float>(i % 3) - 1, 6, 2));
  }
};

void BM_IdleCharacters(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  // Twenty untimed steps keep the cost of the first frames out of the measurement.
  for (int i = 0; i < 20; ++i) scene.Step();
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_IdleCharacters)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_FlyingRagdolls(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (JointsManager* c : scene.characters) c->JointsSetState(JointsManager::ERagdollState::Ragdolled);
  scene.Throw();
  long steps = 0;
  for (auto _ : state) {
    // The counter rises before the test, so the first throw inside the loop comes at step 100, 2 s
    // of game time after the one above. Throws are timed too, their cost spread over 100 steps.
    if (++steps % 100 == 0) scene.Throw();
    scene.Step();
  }
}
BENCHMARK(BM_FlyingRagdolls)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
