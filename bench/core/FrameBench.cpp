// What the frame itself costs: Runtime::Frame over behaviours that do almost nothing in Update,
// so the number is the engine's per-behaviour overhead, not the game's work.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

class Ticker : public engine::Behaviour {
 public:
  int ticks = 0;

 protected:
  void Update() override { benchmark::DoNotOptimize(++ticks); }
};

void BM_FrameOverhead(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::Runtime runtime;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) runtime.CreateObject("ticker")->AddComponent<Ticker>();
  runtime.Frame(1.0f / 60.0f);  // the Start pass, outside the measurement
  for (auto _ : state) runtime.Frame(1.0f / 60.0f);
  state.counters["behaviours"] = count;
  if (count > 0)
    state.counters["perBehaviour"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0 gives the cost of an empty frame to set the 1,000 against.
BENCHMARK(BM_FrameOverhead)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
