// Frame cost of the renderer with a snake of 200 skinned segments (each its own tube mesh copy,
// bound to its own bone and its neighbours' as the body builder binds them), a shadowing sun, a
// floor and the in-game UI canvas, at 540 x 960 with the game's render scale of 0.85.
//   BM_SnakeFrame/gl:1/quality:N  the whole frame on the offscreen OpenGL backend, GPU work waited
//                                 for, at quality N (0 low, 1 medium, 2 high)
//   BM_SnakeFrame/gl:0            the CPU side alone (culling, sorting, skin matrices, shadow fit)
// The CPU column is the main thread's CPU time per frame (a software GL driver's own threads are
// not in it). Counters: draw calls per frame by pass (scene, shadow, overlay) and triangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

constexpr int kSegments = 200;
constexpr float kSegmentLength = 0.5f;

// Own weight of a vertex by its depth, as the body builder skins segments.
float OwnWeight(float z) {
  float a = std::abs(z);
  return a > 0.8f * kSegmentLength ? 0.5f : a > 0.1f * kSegmentLength ? 0.8f : 1.0f;
}

struct Scene {
  std::vector<SceneObject*> segments;
};

void BuildScene(Runtime& rt, Scene& s) {
  SceneObject* camObj = rt.CreateObject("Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 9, -14});
  camObj->transform().LookAt({0, 0, 20});
  camObj->AddComponent<Camera>()->farClipPlane = 300;
  SceneObject* sun = rt.CreateObject("Sun");
  sun->transform().SetRotation(math::Euler({50, -30, 0}));
  sun->AddComponent<Light>()->shadows = LightShadows::Soft;
  SceneObject* floor = rt.CreateObject("Floor");
  floor->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Plane(200, 200, 20));
  floor->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Lit"));

  auto material = std::make_shared<Material>("Lit");
  material->SetColor("_BaseColor", Color(0.9f, 0.4f, 0.2f, 1));
  auto tube = PrimitiveMeshes::TubeSection(0.3f, kSegmentLength, 6, 16);
  // A gentle S along +z, head first.
  for (int i = 0; i < kSegments; ++i) {
    SceneObject* seg = rt.CreateObject("fragment_" + std::to_string(i));
    float z = 100.0f - static_cast<float>(i) * kSegmentLength;
    seg->transform().SetPosition({2.5f * std::sin(z * 0.08f), 0.35f, z});
    s.segments.push_back(seg);
  }
  for (int i = 0; i < kSegments; ++i) {
    SceneObject* seg = s.segments[static_cast<size_t>(i)];
    std::vector<SceneObject*> bones{seg};
    if (i > 0) bones.push_back(s.segments[static_cast<size_t>(i - 1)]);
    if (i + 1 < kSegments) bones.push_back(s.segments[static_cast<size_t>(i + 1)]);
    auto mesh = tube->Clone();
    for (const Vector3& v : mesh->vertices) {
      float w = OwnWeight(v.z);
      BoneWeight bw;
      bw.boneIndex = {0, 1, bones.size() > 2 ? 2 : 0, 0};
      bw.weight = {w, 0, 0, 0};
      bool head = i == 0, tail = i + 1 == kSegments;
      if (v.z > 0 && !head) bw.weight[1] = 1 - w;
      if (v.z < 0 && !tail) bw.weight[head ? 1 : 2] = 1 - w;
      if (head && v.z > 0) bw.weight[0] = 1;
      if (tail && v.z < 0) bw.weight[0] = 1;
      mesh->boneWeights.push_back(bw);
    }
    for (SceneObject* b : bones)
      mesh->bindposes.push_back(b->transform().worldToLocalMatrix() * seg->transform().localToWorldMatrix());
    mesh->MarkChanged();
    auto* r = seg->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMesh(mesh);
    for (SceneObject* b : bones) r->bones.emplace_back(b);
    r->quality = SkinQuality::Bone4;
    r->SetSharedMaterial(material);
    r->material()->EnableKeyword("_EMISSION");  // every segment has its own instance in the game
  }
  // The in-game UI: a canvas with the level label, the coin counter and a progress bar.
  SceneObject* canvas = rt.CreateObject("Canvas");
  canvas->AddComponent<CanvasScaler>();
  canvas->AddComponent<Canvas>();
  auto rect = [&](const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
    SceneObject* o = rt.CreateObject(name, &canvas->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
  };
  rect("Bar", {0.5f, 1}, {0, -160}, {700, 50})->AddComponent<Image>()->color = Color(0, 0, 0, 0.4f);
  auto* fill = rect("Fill", {0.5f, 1}, {0, -160}, {700, 50})->AddComponent<Image>();
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillAmount = 0.6f;
  auto* level = rect("Level", {0.5f, 1}, {0, -60}, {800, 120})->AddComponent<Text>();
  level->text = "LEVEL 5";
  level->fontSize = 90;
  level->alignment = TextAnchor::MiddleCenter;
  auto* coins = rect("Coins", {1, 1}, {-40, -40}, {400, 100})->AddComponent<Text>();
  coins->text = "<color=#FFD700>1250</color>";
  coins->fontSize = 70;
  coins->alignment = TextAnchor::MiddleRight;
}

void BM_SnakeFrame(benchmark::State& state) {
  const bool gl = state.range(0) == 1;
  const auto quality = static_cast<RenderQuality>(state.range(1));
  Log::SetQuiet(true);
  static std::unique_ptr<Window> window;
  if (gl && !window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window = std::make_unique<Window>();
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    if (!window->Init(o)) {
      state.SkipWithError("no OpenGL context");
      return;
    }
  }
  RenderPipelineSettings::active()->renderScale = 0.85f;
  RenderPipelineSettings::active()->ApplyQuality(quality);
  {
    Runtime rt;
    RenderSystem& rs = rt.Module<RenderSystem>();
    if (gl) {
      auto backend = std::make_unique<GLBackend>(*window);
      if (!backend->ok()) {
        state.SkipWithError("GL backend unavailable");
        return;
      }
      rs.SetBackend(std::move(backend));
    }
    Scene scene;
    BuildScene(rt, scene);
    rt.Frame(1.0f / 60);  // first frame uploads meshes and compiles shaders
    rs.backend().Finish();
    float t = 0;
    for (auto _ : state) {
      // The body sways, so every skin matrix changes every frame.
      t += 1.0f / 60;
      for (size_t i = 0; i < scene.segments.size(); ++i)
        scene.segments[i]->transform().SetRotation(math::AngleAxis(8.0f * std::sin(t * 3 + static_cast<float>(i) * 0.3f), {0, 1, 0}));
      rt.Frame(1.0f / 60);
      rs.backend().Finish();
    }
    const FrameStats& st = rs.lastFrameStats();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["sceneDrawCalls"] = st.drawCalls - st.shadowDrawCalls - st.overlayDrawCalls;
    state.counters["shadowDrawCalls"] = st.shadowDrawCalls;
    state.counters["overlayDrawCalls"] = st.overlayDrawCalls;
    state.counters["triangles"] = st.triangles;
    std::string label = gl ? std::string("opengl 540x960 x0.85 ") + RenderPipelineSettings::QualityName(quality) : "null backend";
    if (gl) label += std::string(" (") + static_cast<GLBackend&>(rs.backend()).rendererName() + ")";
    state.SetLabel(label);
  }
}

BENCHMARK(BM_SnakeFrame)
    ->ArgNames({"gl", "quality"})
    ->Args({1, static_cast<int>(RenderQuality::High)})
    ->Args({1, static_cast<int>(RenderQuality::Low)})
    ->Args({0, static_cast<int>(RenderQuality::High)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
