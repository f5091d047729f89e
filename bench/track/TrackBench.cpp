// Track costs that scale with its length: sampling by distance and projection on a 100-curve
// spline (the snake and the camera sample every step), and bending a 750-unit road in Repeat
// mode (what a level pays per track piece while it loads).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/track/MeshBender.h"
#include "game/track/SourceMesh.h"
#include "game/track/Spline.h"

using engine::Vector3;

namespace {

// A course like the generated levels: a node every 10 m along +z, weaving side to side and up
// and down, each arm 0.215 of the way from the previous node to the next.
Spline* Course(int curves) {
  auto at = [](int i) {
    float k = static_cast<float>(i);
    return Vector3(4 * std::sin(k * 0.7f), 0.5f * std::sin(k * 0.3f), 10 * k);
  };
  Spline* s = engine::CreateObject("course")->AddComponent<Spline>();
  for (int i = 0; i <= curves; ++i) {
    Vector3 arm = i == 0 ? Vector3(0, 0, 1) : (at(i + 1) - at(i - 1)) * 0.215f;
    s->nodes.push_back(std::make_shared<SplineNode>(at(i), at(i) + arm));
  }
  s->RefreshCurves();
  return s;
}

// A road section 2 m long: a 4 m deck with kerbs, 16 points across, a row every 0.25 m.
std::shared_ptr<engine::Mesh> RoadSection() {
  const float across[16] = {-2.4f, -2.4f, -2.2f, -2.0f, -1.5f, -1.0f, -0.5f, -0.1f,
                            0.1f,  0.5f,  1.0f,  1.5f,  2.0f,  2.2f,  2.4f,  2.4f};
  const float height[16] = {0, 0.2f, 0.2f, 0.05f, 0, 0, 0, 0, 0, 0, 0, 0, 0.05f, 0.2f, 0.2f, 0};
  const int rows = 9;
  auto m = std::make_shared<engine::Mesh>();
  m->SetName("road");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 16; ++c) {
      float x = 2.0f * static_cast<float>(r) / static_cast<float>(rows - 1);
      m->vertices.push_back(Vector3(x, height[c], across[c]));
      m->normals.push_back(Vector3(0, 1, 0));
      m->uv[0].push_back(engine::Vector2(x / 2, static_cast<float>(c) / 15));
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < 16; ++c) {
      int a = r * 16 + c, b = a + 1, d = a + 16, e = d + 1;
      m->triangles.insert(m->triangles.end(), {a, d, b, b, d, e});
    }
  return m;
}

// The walk from the start over every curve, as sampling by distance was first written: the
// baseline that the search on summed lengths replaces.
CurveSample WalkSample(const Spline& s, float d) {
  if (d > s.Length) d = s.Length;
  for (auto& c : s.curves) {
    if (d > c->Length && d < c->Length + 0.0001f) d = c->Length;
    if (d <= c->Length) return c->GetSampleAtDistance(d);
    d -= c->Length;
  }
  return s.curves.back()->GetSampleAtDistance(s.curves.back()->Length);
}

struct Fixture {
  Fixture() { engine::Log::SetQuiet(true); }
  engine::Runtime runtime;
};

std::vector<float> Distances(float length) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0, length);
  std::vector<float> out(1024);
  for (float& d : out) d = u(rng);
  return out;
}

void BM_SampleAtDistance(benchmark::State& state) {
  Fixture f;
  Spline* s = Course(static_cast<int>(state.range(0)));
  std::vector<float> ds = Distances(s->Length);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s->GetSampleAtDistance(ds[i++ & 1023]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleAtDistance)->Arg(100);

void BM_SampleAtDistanceWalkBaseline(benchmark::State& state) {
  Fixture f;
  Spline* s = Course(static_cast<int>(state.range(0)));
  std::vector<float> ds = Distances(s->Length);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(WalkSample(*s, ds[i++ & 1023]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleAtDistanceWalkBaseline)->Arg(100);

std::vector<Vector3> PointsNear(const Spline& s) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<Vector3> out;
  for (float d : Distances(s.Length)) out.push_back(s.GetSampleAtDistance(d).location + Vector3(u(rng), u(rng), u(rng)) * 3.0f);
  return out;
}

void BM_ProjectionSample(benchmark::State& state) {
  Fixture f;
  Spline* s = Course(static_cast<int>(state.range(0)));
  std::vector<Vector3> ps = PointsNear(*s);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s->GetProjectionSample(ps[i++ & 1023]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectionSample)->Arg(100);

void BM_ProjectionWholeDistance(benchmark::State& state) {
  Fixture f;
  Spline* s = Course(static_cast<int>(state.range(0)));
  std::vector<Vector3> ps = PointsNear(*s);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s->GetProjectionWholeDistance(ps[i++ & 1023]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectionWholeDistance)->Arg(100);

void BM_BendRoadRepeat750(benchmark::State& state) {
  Fixture f;
  Spline* s = Course(75);  // a little over 750 m: every curve weaves a little past 10 m
  engine::SceneObject* o = engine::CreateObject("road");
  MeshBender* b = o->AddComponent<MeshBender>();
  b->SetSource(SourceMesh(RoadSection()));
  b->SetMode(FillingMode::Repeat);
  b->SetInterval(s, 0, 750);
  for (auto _ : state) {
    b->Compute();
    benchmark::DoNotOptimize(b->Result()->vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(b->Result()->vertexCount());
  state.counters["copies"] = static_cast<double>(b->Result()->vertexCount() / b->Source().vertices().size());
}
BENCHMARK(BM_BendRoadRepeat750)->Unit(benchmark::kMillisecond);

}  // namespace
