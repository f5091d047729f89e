/*
 * Renders object templates to pictures and keeps them in static maps. Awake starts the bake, which
 * runs the configured list through GetOrCreatePreview and then raises isPreviewsReady; GetPreview
 * refuses requests until that flag is up. A request goes through a cache lookup, a temporary copy,
 * the placing of the camera and a single render. ToTexture2D and ToSprite turn the result into a
 * form the interface can show, with a second cache keyed by the render target's name. The state is
 * shared by all controllers and lasts until ResetCaches.
 */
#include "game/effects/PreviewController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

std::map<std::string, std::shared_ptr<engine::RenderTexture>> PreviewController::prefabPreview;
std::map<std::string, std::shared_ptr<engine::Texture2D>> PreviewController::prefabPreview2D;
engine::Ref<engine::Camera> PreviewController::cam;
engine::Ref<PreviewController> PreviewController::get;
bool PreviewController::isPreviewsReady = false;
bool PreviewController::debug = false;
PreviewController::PreviewPrefab PreviewController::tempPrefab;

namespace {
constexpr int kPreviewLayer = 1;
// 1 << 1 = 2, a mask with only the preview layer's bit set.
constexpr int kPreviewCullingMask = 1 << kPreviewLayer;
constexpr uint32_t kPreviewRenderingLayers = 20;
constexpr int kPreviewSize = 512;

std::string F2(const engine::Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}
}  // namespace

void PreviewController::Awake() {
  get = this;
  debug = debugLastImage;
  // A controller that wakes after a finished bake does not bake its own list; those templates are
  // drawn on first request.
  if (!isPreviewsReady) StartRoutine(IEBakePreview());
}

engine::Routine PreviewController::IEBakePreview() {
  co_await engine::EndOfFrame();
  GetOrCreatePreview(previewPrefabs);
  // Raised even when some entries failed: a failure is logged and returns null, and the loop goes
  // on to the next entry.
  isPreviewsReady = true;
}

std::shared_ptr<engine::RenderTexture> PreviewController::GetPreview(const std::shared_ptr<engine::ObjectTemplate>& go) {
  if (!isPreviewsReady) {
    engine::Log::Error("Preview not ready yet, wait one frame");
    return nullptr;
  }
  // Only the template is replaced, so the angle and extra distance stay as tempPrefab holds them,
  // zero by default. The static also keeps a reference to the last requested template until the
  // next request or ResetCaches.
  tempPrefab.prefab = go;
  return GetOrCreatePreview(tempPrefab);
}

void PreviewController::GetOrCreatePreview(const std::vector<PreviewPrefab>& prefabs) {
  for (const PreviewPrefab& p : prefabs) GetOrCreatePreview(p);
}

std::shared_ptr<engine::RenderTexture> PreviewController::GetOrCreatePreview(const PreviewPrefab& previewPrefab) {
  const std::string name = previewPrefab.prefab ? previewPrefab.prefab->rootName() : std::string();
  if (previewPrefab.prefab) {
    // The root name alone is the key: the angle and distance of the first successful picture hold
    // for later requests, and templates with equal root names share one picture.
    auto cached = prefabPreview.find(name);
    if (cached != prefabPreview.end()) return cached->second;
  }
  engine::SceneObject* copy =
      previewPrefab.prefab ? engine::Instantiate(previewPrefab.prefab, engine::Vector3(0), engine::Quaternion(1, 0, 0, 0))
                           : nullptr;
  if (!copy) {
    engine::Log::Error("Cant instantiate null");
    return nullptr;
  }
  engine::MeshFilter* filter = copy->GetComponentInChildren<engine::MeshFilter>(true);
  if (!filter || !filter->sharedMesh()) {
    // Nothing to frame: the picture needs a mesh.
    engine::Log::Error("Preview of '" + name + "': the template has no mesh to frame");
    engine::DestroyImmediate(copy);
    return nullptr;
  }
  // The camera draws this layer alone, so whatever is to appear in the picture has to be moved
  // onto it before Render.
  for (engine::Transform* child : copy->transform().children()) child->gameObject()->SetLayer(kPreviewLayer);
  copy->SetLayer(kPreviewLayer);

  const engine::Mesh& mesh = *filter->sharedMesh();
  const engine::Bounds& box = mesh.bounds();
  const float meshSize = glm::length(box.size());
  // The mesh's bounds are in its own space; the filter's transform brings the centre to world
  // space, where the camera is placed.
  const engine::Vector3 center = filter->transform()->TransformPoint(box.center);
  SetupCamera(meshSize, center, previewPrefab);

  char size[32];
  std::snprintf(size, sizeof size, "%.2f", meshSize);
  // The logged size is the diagonal of the bounds, and the logged centre is the one in mesh space,
  // not the world point the camera aims at.
  engine::Log::Info("Mesh [" + mesh.name() + "] size z : " + size + " center: " + F2(box.center));

  if (auto* r = copy->GetComponentInChildren<engine::MeshRenderer>(true)) r->renderingLayerMask = kPreviewRenderingLayers;
  copy->SetName(name + "_preview");

  auto target = std::make_shared<engine::RenderTexture>(kPreviewSize, kPreviewSize, 32, engine::RenderTextureFormat::ARGBFloat);
  target->SetName(name + "_texture");
  engine::Camera* camera = cam.Get();
  // SetupCamera has just made sure that cam is set. The camera is enabled only around this one
  // draw, so it takes no part in ordinary frames.
  camera->SetEnabled(true);
  camera->targetTexture = target;
  camera->Render();
  camera->SetEnabled(false);

  // Immediate, because a bake draws several templates in a row at the same spot and on the same
  // layer; a copy still alive would show up in the next picture.
  engine::DestroyImmediate(copy);
  // Stored only on success, so a template that failed is tried again at the next request.
  prefabPreview[name] = target;
  return target;
}

engine::Camera* PreviewController::SetupCamera(float meshSizeX, const engine::Vector3& center,
                                               const PreviewPrefab& previewPrefab) {
  if (!cam) {
    engine::SceneObject* o = engine::CreateObject("PreviewCamera");
    engine::KeepAlive(o);  // made once, for the life of the caches
    engine::Camera* c = o->AddComponent<engine::Camera>();
    c->SetEnabled(false);  // it draws only when a picture is made
    c->cullingMask = kPreviewCullingMask;
    c->cameraType = engine::CameraType::Game;
    c->renderType = engine::CameraRenderType::Base;
    c->clearFlags = engine::CameraClearFlags::SolidColor;
    c->backgroundColor = engine::Color(0, 0, 0, 0);
    cam = c;
  }
  const float a = glm::radians(previewPrefab.angle);
  // An angle of 0 looks along +z. At 30 degrees dir is (0, -0.5, 0.87), so with a distance of 10
  // the camera sits 5 above the centre and 8.7 behind it, looking down.
  const engine::Vector3 dir = glm::normalize(engine::Vector3(0, -std::sin(a), std::cos(a)));
  // Bounds of 3 x 4 x 12 have a diagonal of 13, which puts the camera 20.8 away before
  // addDistance.
  const float distance = previewPrefab.addDistance + meshSizeX * 1.6f;
  engine::Transform* t = cam->transform();
  t->SetPositionAndRotation(center - distance * dir, engine::math::LookRotation(dir, engine::Vector3(0, 1, 0)));
  return cam.Get();
}

std::shared_ptr<engine::Texture2D> PreviewController::ToTexture2D(const std::shared_ptr<engine::RenderTexture>& rTex) {
  if (!rTex) return nullptr;
  // The name is the one GetOrCreatePreview gave the target, the template's root name plus
  // "_texture", so it must stay distinct for each picture.
  auto cached = prefabPreview2D.find(rTex->name());
  if (cached != prefabPreview2D.end()) return cached->second;
  // The active target is global state; it is saved here and put back after the read, so that
  // whoever set it is not left with this one.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::SetActive(rTex.get());
  auto texture = std::make_shared<engine::Texture2D>(rTex->width(), rTex->height());
  texture->SetName(rTex->name());
  rTex->ReadPixels(*texture);
  engine::RenderTexture::SetActive(previous);
  prefabPreview2D[rTex->name()] = texture;
  return texture;
}

engine::Sprite PreviewController::ToSprite(const std::shared_ptr<engine::RenderTexture>& rTex) {
  engine::Sprite s;
  s.texture = ToTexture2D(rTex);
  // A null picture gives a sprite with no texture and leaves the rect at its default.
  if (rTex) s.rect = engine::Vector4(0, 0, static_cast<float>(rTex->width()), static_cast<float>(rTex->height()));
  s.pivot = engine::Vector2(0.5f, 0.5f);
  s.pixelsPerUnit = 100;
  return s;
}

void PreviewController::ResetCaches() {
  prefabPreview.clear();
  prefabPreview2D.clear();
  // Dropping the reference makes the next SetupCamera build a new camera. With the ready flag
  // down, GetPreview returns null until another bake has run, and only Awake starts one.
  cam = nullptr;
  isPreviewsReady = false;
  tempPrefab = PreviewPrefab{};
}

namespace engine {
// {"prefab": "world/Crate.template.json", "angle": 30, "addDistance": 0.5}
template <>
struct FieldCodec<PreviewController::PreviewPrefab> {
  static void Read(const DataValue& v, PreviewController::PreviewPrefab& out, LoadContext& ctx) {
    // Reset first, so that keys left out of the data get their defaults and not values from an
    // earlier read. An unknown key is reported as a failure, which brings spelling mistakes to
    // light.
    out = PreviewController::PreviewPrefab{};
    if (!v.isObject()) v.Expected("a PreviewPrefab object");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "prefab") FieldCodec<std::shared_ptr<ObjectTemplate>>::Read(f, out.prefab, ctx);
      else if (key == "angle") FieldCodec<float>::Read(f, out.angle, ctx);
      else if (key == "addDistance") FieldCodec<float>::Read(f, out.addDistance, ctx);
      else f.Fail("\"PreviewPrefab\" has no field \"" + key + "\"");
    }
  }
};
}  // namespace engine

SERPENT_REGISTER(PreviewController) {
  type.Field("previewPrefabs", &PreviewController::previewPrefabs);
  type.Field("debugLastImage", &PreviewController::debugLastImage);
}
