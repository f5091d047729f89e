// Cost of the visual effects' hot paths on the offscreen OpenGL backend (GPU work waited for):
//   BM_PaintStamp:      one particle hit painted into a surface's 768 x 768 paint layer: the ray
//                       test against the cached collider copy and the stamp (two GPU copies
//                       through a pooled temporary; no texel crosses to the CPU)
//   BM_PreviewRepeated: a preview asked for again once made (a lookup by template name)
//   BM_BarrelChainFrame/1: one frame of a chain of the shipped barrel explosions (one every 10
//                       frames) over a bent road, their paint drops stamping the road;
//                       /0: the same chain with the paint drops' controllers off. The
//                       difference is the cost per frame of painting; "stamps" counts them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataValue.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/ProjectSettings.h"
#include "engine/core/Layers.h"
#include "game/effects/GPUParticleController.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"
#include "game/effects/PreviewController.h"
#include "game/effects/SurfacePainter.h"

using namespace engine;

namespace {

Window* GLWindow() {
  static std::unique_ptr<Window> window;
  if (!window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto w = std::make_unique<Window>();
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    if (!w->Init(o)) return nullptr;
    window = std::move(w);
  }
  return window.get();
}

bool UseGL(Runtime& rt, benchmark::State& state) {
  Window* w = GLWindow();
  auto backend = w ? std::make_unique<GLBackend>(*w) : nullptr;
  if (!backend || !backend->ok()) {
    state.SkipWithError("no OpenGL context");
    return false;
  }
  rt.Module<RenderSystem>().SetBackend(std::move(backend));
  return true;
}

void BM_PaintStamp(benchmark::State& state) {
  Log::SetQuiet(true);
  Runtime rt;
  if (!UseGL(rt, state)) return;
  SurfacePainter* painter = rt.CreateObject("Painter")->AddComponent<SurfacePainter>();
  painter->brushMaterial = std::make_shared<Material>("PaintBrush");
  SceneObject* floor = rt.CreateObject("Floor");
  floor->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Plane(4, 4, 1));
  floor->AddComponent<BoxCollider>()->SetSize({4, 0.01f, 4});
  auto* renderer = floor->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(std::make_shared<Material>("Lit"));
  // The first hit makes the collider copy and the layer.
  painter->RaycastPaint({0, 0.2f, 0}, {0, -1, 0}, renderer);
  RenderSystem& rs = rt.Module<RenderSystem>();
  float x = -1.5f;
  for (auto _ : state) {
    x = x > 1.5f ? -1.5f : x + 0.1f;
    painter->RaycastPaint({x, 0.2f, 0.5f}, {0, -1, 0}, renderer);
    rs.backend().Finish();
  }
  state.SetLabel("768x768 half-float layer");
}

void BM_PreviewRepeated(benchmark::State& state) {
  Log::SetQuiet(true);
  PreviewController::ResetCaches();
  {
    Runtime rt;
    if (!UseGL(rt, state)) return;
    auto tpl = std::make_shared<ObjectTemplate>(DataValue::Parse(R"({"name": "Box"})", "box"), "box");
    rt.CreateObject("Previews")->AddComponent<PreviewController>();
    rt.Frame(1.0f / 60);
    // The picture in the cache, as the first request for the template leaves it.
    PreviewController::prefabPreview["Box"] = std::make_shared<RenderTexture>(512, 512, 32, RenderTextureFormat::ARGBFloat);
    for (auto _ : state) benchmark::DoNotOptimize(PreviewController::GetPreview(tpl));
  }
  PreviewController::ResetCaches();
}

void BM_BarrelChainFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  const bool paint = state.range(0) != 0;
  const char* dir = std::getenv("SERPENT_ASSETS") ? std::getenv("SERPENT_ASSETS") : SERPENT_BENCH_ASSETS;
  ProjectSettings::Load(dir).ApplyToCore();
  Runtime rt;
  if (!UseGL(rt, state)) return;
  AssetDatabase db(dir);
  AssetDatabase::SetCurrent(&db);
  {
    ObjectTemplate road(DataValue::Parse(R"({"name": "Road", "components": [
      {"type": "Spline", "nodes": [{"position": [0, 0, 0], "direction": [0, 0, 6]},
                                   {"position": [6, 0, 24], "direction": [9, 0, 30]}]},
      {"type": "TrackTiling", "mesh": "levels/meshes/RoadWide.asset.json", "mode": "StretchToInterval",
       "generateCollider": true}]})", "road"), "road");
    SceneObject* o = db.Instantiate(road, nullptr, nullptr, nullptr);
    o->GetComponent<Spline>()->RefreshCurves();
    o->GetComponent<TrackTiling>()->CreateMeshes();
    rt.Frame(1.0f / 60);
    auto* r = o->GetComponentInChildren<MeshRenderer>();
    auto* c = o->GetComponentInChildren<MeshCollider>();
    c->SetSharedMesh(r->gameObject()->GetComponent<MeshFilter>()->sharedMesh());
    r->SetSharedMaterial(std::make_shared<Material>("Lit"));
    r->gameObject()->SetLayer(Layers::NameToLayer("Track"));
  }
  auto explosion = db.Load<ObjectTemplate>("world/effects/BarrelExplosion.template.json");
  const uint64_t stampsBefore = SurfacePainter::stampCount;
  RenderSystem& rs = rt.Module<RenderSystem>();
  int frame = 0;
  for (auto _ : state) {
    if (frame % 10 == 0) {
      // The chain runs up the road and starts over at its foot.
      const float t = static_cast<float>((frame / 10) % 12) / 12.0f;
      SceneObject* e = Instantiate(explosion, Vector3(6 * t * t, 1, 2 + 20 * t), Quaternion(1, 0, 0, 0));
      rt.Destroy(e, 3);
      if (!paint)
        for (auto* g : e->GetComponentsInChildren<GPUParticleController>())
          if (!g->createDecal) g->SetEnabled(false);
    }
    rt.Frame(1.0f / 60);
    rs.backend().Finish();
    ++frame;
  }
  state.counters["stamps"] =
      benchmark::Counter(static_cast<double>(SurfacePainter::stampCount - stampsBefore) / std::max(1, frame));
  state.SetLabel(paint ? "painting" : "no painting");
  AssetDatabase::SetCurrent(nullptr);
}

BENCHMARK(BM_PaintStamp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviewRepeated);
BENCHMARK(BM_BarrelChainFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
