// The fracture facility's costs as the game meets them:
//   BM_CutWall30:          the Voronoi cut of a 4 × 2.5 × 0.4 m wall into 30 cells (meshes only)
//   BM_FragmentWall30:     the same cut made into 30 scene objects under a container, as a prop
//                          does when it is pre-cut at start
//   BM_StepWith300Fragments: one physics step (one Runtime frame) with 300 live fragments from
//                          ten shattered walls tumbling on a floor: each a convex mesh collider
//                          and a 15 kg body on the "Fragments" layer, which ignores itself
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/fracture/VoronoiFracture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"

using namespace engine;

namespace {

constexpr int kFragmentsLayer = 6;
const Vector3 kWallSize(4, 2.5f, 0.4f);

SceneObject* MakeWall(const Vector3& position, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& mat) {
  SceneObject* wall = CreateObject("Wall");
  wall->transform().SetPosition(position);
  wall->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  wall->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  auto* f = wall->AddComponent<MeshFracture>();
  f->center = position + Vector3(0, 1, 0);
  f->voronoiSettings.cellCount = 30;
  f->voronoiSettings.centerBias = 0.3f;
  return wall;
}

void BM_CutWall30(benchmark::State& state) {
  auto wall = PrimitiveMeshes::Box(kWallSize);
  VoronoiSettings s;
  s.cellCount = 30;
  s.centerBias = 0.3f;
  uint32_t seed = 0;
  for (auto _ : state) {
    auto r = VoronoiFracture::Cut(*wall, Vector3(1), Vector3(0, 1, 0), s, seed++);
    benchmark::DoNotOptimize(r.cells.data());
  }
}
BENCHMARK(BM_CutWall30)->Unit(benchmark::kMicrosecond);

void BM_FragmentWall30(benchmark::State& state) {
  Log::SetQuiet(true);
  Runtime runtime;
  auto mesh = PrimitiveMeshes::Box(kWallSize);
  auto mat = std::make_shared<Material>();
  SceneObject* wall = MakeWall(Vector3(0), mesh, mat);
  auto* fracture = wall->GetComponent<MeshFracture>();
  for (auto _ : state) {
    fracture->Fragment();
    state.PauseTiming();
    DestroyImmediate(fracture->fragments()[0]->transform().parent()->gameObject());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FragmentWall30)->Unit(benchmark::kMicrosecond);

void BM_StepWith300Fragments(benchmark::State& state) {
  Log::SetQuiet(true);
  Layers::ResetCollisionMatrix();
  Layers::SetIgnoreCollision(kFragmentsLayer, kFragmentsLayer, true);
  Runtime runtime;
  runtime.time().fixedDeltaTime = 0.02f;
  runtime.Module<PhysicsWorld>();
  SceneObject* floor = CreateObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({80, 1, 80});

  auto mesh = PrimitiveMeshes::Box(kWallSize);
  auto mat = std::make_shared<Material>();
  int live = 0;
  for (int w = 0; w < 10; ++w) {
    SceneObject* wall = MakeWall(Vector3((w % 5) * 6.0f - 12, kWallSize.y / 2, (w / 5) * 6.0f), mesh, mat);
    auto* fracture = wall->GetComponent<MeshFracture>();
    fracture->seed = static_cast<uint32_t>(w);
    fracture->Fragment();
    wall->SetActive(false);
    for (const Ref<SceneObject>& piece : fracture->fragments()) {
      piece->SetLayer(kFragmentsLayer);
      piece->AddComponent<MeshCollider>()->SetConvex(true);
      auto* body = piece->AddComponent<RigidBody>();
      body->SetMass(15);
      body->AddExplosionForce(8, wall->transform().position() + Vector3(0, 1, 0.5f), 10, 0.3f, ForceMode::VelocityChange);
      ++live;
    }
  }
  // A second into the collapse: pieces falling, landing and tumbling on the floor.
  for (int i = 0; i < 50; ++i) runtime.Frame(0.02f);
  for (auto _ : state) runtime.Frame(0.02f);
  state.counters["fragments"] = live;
  Layers::ResetCollisionMatrix();
}
// A fixed count keeps the timed steps in the first seconds of the collapse, before pieces sleep.
BENCHMARK(BM_StepWith300Fragments)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
