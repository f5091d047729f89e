// Locations 1 and 12 played whole, headless, by the autopilot, from the level's load to its win
// screen: simulated seconds per wall second (the headless loop runs as fast as it can), and the
// share of the wall time spent inside Bullet's own world step. A table at the end puts the two
// locations side by side with the wall time split into Bullet's step and everything else, and the
// rate Bullet's step alone would allow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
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

struct Played {
  double sim = 0, wall = 0, bullet = 0;
};
std::map<int, Played>& Results() {
  static std::map<int, Played> r;
  return r;
}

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
  Results()[static_cast<int>(state.range(0))] = {sim, wall, bullet};
}
BENCHMARK(BM_PlayLocation)->Arg(1)->Arg(12)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Results().empty()) return 0;
  // The last column is the most the game could reach were everything but Bullet's step free.
  std::printf("\nlocation | simulated s | wall s | sim s per wall s | Bullet step s  share | the rest s  share | Bullet alone\n");
  for (const auto& [level, p] : Results()) {
    if (p.wall <= 0) continue;
    std::printf("%8d | %11.1f | %6.2f | %16.1f | %13.2f %5.0f%% | %10.2f %5.0f%% | %11.1fx\n", level, p.sim, p.wall,
                p.sim / p.wall, p.bullet, 100 * p.bullet / p.wall, p.wall - p.bullet, 100 * (p.wall - p.bullet) / p.wall,
                p.bullet > 0 ? p.sim / p.bullet : 0.0);
  }
  return 0;
}
