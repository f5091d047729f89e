// Cost of the visual effects' hot paths on the offscreen OpenGL backend (GPU work waited for):
//   BM_PaintStamp:      one particle hit painted into a surface's 768 x 768 paint layer: the ray
//                       test against the cached collider copy and the stamp (two GPU copies
//                       through a pooled temporary; no texel crosses to the CPU)
//   BM_PreviewRepeated: a preview asked for again once made (a lookup by template name)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DataValue.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/physics/BoxCollider.h"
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

BENCHMARK(BM_PaintStamp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviewRepeated);

}  // namespace

BENCHMARK_MAIN();
