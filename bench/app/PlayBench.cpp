// Locations 1 and 12 played whole, headless, by the autopilot, from the level's load to its win
// screen: simulated seconds per wall second (the headless loop runs as fast as it can), and the
// share of the wall time spent inside Bullet's own world step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/data/DataValue.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TempDir.h"

namespace {

void BM_PlayLocation(benchmark::State& state) {
  const std::string level = std::to_string(state.range(0));
  // A folder of this run's own, so two runs at once do not share a save.
  const testsupport::TempDir tmp("serpent-bench-play-" + level + "-");
  const std::filesystem::path& dir = tmp.path();
  double sim = 0, wall = 0, bullet = 0;
  for (auto _ : state) {
    tmp.Clear();
    std::vector<std::string> args = {"serpent", "--headless", "--autoplay", "--level", level, "--play-levels", "1",
                                     "--save-dir", (dir / "save").string(), "--report", (dir / "r.json").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    engine::Log::SetQuiet(true);
    double bullet0 = engine::PhysicsWorld::bulletStepSeconds();
    auto t0 = std::chrono::steady_clock::now();
    int status = GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bullet += engine::PhysicsWorld::bulletStepSeconds() - bullet0;
    if (status != 0) {
      state.SkipWithError("the run failed");
      return;
    }
    std::ifstream in(dir / "r.json");
    std::stringstream ss;
    ss << in.rdbuf();
    sim += engine::DataValue::Parse(ss.str(), "r.json")["simSeconds"].AsNumber();
  }
  state.counters["simSeconds"] = benchmark::Counter(sim, benchmark::Counter::kAvgIterations);
  state.counters["simPerWall"] = sim / wall;
  state.counters["bulletShare"] = bullet / wall;
}
BENCHMARK(BM_PlayLocation)->Arg(1)->Arg(12)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
