// Settings store reads and writes. Every write is committed and synced before it returns, so a
// write costs one fsync of the disk under the temporary folder (set TMPDIR to measure another);
// benchmarks that write are timed on the wall clock, since the wait for the disk is the cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace {

// Members go in reverse order: the store closes before its folder is removed.
struct StoreFolder {
  StoreFolder() {
    engine::Log::SetQuiet(true);
    store = std::make_unique<engine::SettingsStore>(dir.path());
  }
  testsupport::TempDir dir{"serpent-bench-"};
  std::unique_ptr<engine::SettingsStore> store;
};

void BM_StoreSetInt(benchmark::State& state) {
  StoreFolder f;
  int32_t i = 0;
  for (auto _ : state) f.store->SetInt("games_played", ++i);
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreSetFloat(benchmark::State& state) {
  StoreFolder f;
  float money = 0;
  for (auto _ : state) f.store->SetFloat("playerMoney", money += 2.5f);
}
BENCHMARK(BM_StoreSetFloat)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreGetInt(benchmark::State& state) {
  StoreFolder f;
  f.store->SetInt("current_scene_index", 4);
  for (auto _ : state) benchmark::DoNotOptimize(f.store->GetInt("current_scene_index", 0));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetIntAbsent(benchmark::State& state) {
  StoreFolder f;
  for (auto _ : state) benchmark::DoNotOptimize(f.store->GetInt("Vibration", 1));
}
BENCHMARK(BM_StoreGetIntAbsent);

// The game's own key set: a level change reads the profile and the switches and writes the
// level index, the play count and the coins.
void BM_StoreLevelChange(benchmark::State& state) {
  StoreFolder f;
  auto& s = *f.store;
  s.SetInt("Music", 1);
  s.SetInt("SFX", 0);
  s.SetString("Level 1_maxScore", "unused");
  for (int i = 0; i < 30; ++i) s.SetInt("Level " + std::to_string(i) + "_completed", i % 2);
  for (auto _ : state) {
    int32_t level = s.GetInt("current_scene_index", 0);
    int32_t played = s.GetInt("games_played", 0);
    float money = s.GetFloat("playerMoney", 0);
    benchmark::DoNotOptimize(s.GetInt("Vibration", 1) + s.GetInt("Music", 1) + s.GetInt("SFX", 1));
    benchmark::DoNotOptimize(s.GetInt("Level 7_completed", 0));
    benchmark::DoNotOptimize(s.GetString("Level 1_maxScore"));
    s.SetInt("current_scene_index", level + 1);
    s.SetInt("games_played", played + 1);
    s.SetFloat("playerMoney", money + 50);
  }
  state.counters["writes"] = 3;
  state.counters["reads"] = 8;
}
BENCHMARK(BM_StoreLevelChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreKeys(benchmark::State& state) {
  StoreFolder f;
  for (int i = 0; i < 40; ++i) f.store->SetInt("key " + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(f.store->Keys());
}
BENCHMARK(BM_StoreKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
