#include "game/effects/SurfacePainter.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Ray.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

engine::Ref<SurfacePainter> SurfacePainter::get;
engine::RenderTextureFormat SurfacePainter::g_format = engine::RenderTextureFormat::ARGBHalf;

void SurfacePainter::Awake() {
  Singleton<SurfacePainter>::Awake();
  get = this;
  defaultMask = engine::Layers::GetMask({"Default"});
}

void SurfacePainter::RaycastPaint(const Vector3& origin, const Vector3& dirrection, engine::MeshRenderer* mr) {
  if (!mr) return;
  engine::SceneObject* painted = mr->gameObject();
  engine::MeshCollider* copy = nullptr;
  auto known = surfaceMeshForGPU.find(painted);
  if (known != surfaceMeshForGPU.end()) copy = known->second.Get();
  if (!copy) {
    if (!mr->enabled()) {
      engine::Log::Error("Collide with disabled collider", this);
      return;
    }
    // A hidden stand-in at the object's pose with a collider of its mesh and nothing else: no
    // renderer, and on a layer of its own, so it is seen by this ray alone.
    auto* filter = painted->GetComponent<engine::MeshFilter>();
    engine::SceneObject* o = engine::CreateObject("GPUINSTANCE_" + painted->name());
    const engine::Transform& t = painted->transform();
    o->transform().SetPositionAndRotation(t.position(), t.rotation());
    o->transform().SetLocalScale(t.lossyScale());
    copy = o->AddComponent<engine::MeshCollider>();
    if (filter) copy->SetSharedMesh(filter->sharedMesh());
    o->SetLayer(engine::Layers::NameToLayer("GPUPAINT"));
    surfaceMeshForGPU[painted] = copy;
  }
  engine::RaycastHit hit;
  if (copy->Raycast(engine::Ray(origin, dirrection), hit, 10)) PaintOnSurface(mr, hit.textureCoord, brushMaterial.get());
}

void SurfacePainter::PaintOnSurface(engine::MeshRenderer* mr, const Vector2& textureCoord, engine::Material* brush) {
  if (!mr) return;
  const auto& shared = mr->sharedMaterial();
  if (!shared || !shared->HasProperty("_RT_PAINT")) {
    engine::Log::Info("Material: " + mr->gameObject()->name() + ", does not have property: _RT_PAINT", mr);
    return;
  }
  std::shared_ptr<engine::Material> own = mr->material();
  auto target = std::dynamic_pointer_cast<engine::RenderTexture>(own->GetTexture("_RT_PAINT"));
  if (!target) {
    // The first hit only makes the layer.
    target = std::make_shared<engine::RenderTexture>(renderTextureSize, renderTextureSize, 1, g_format);
    target->SetName(mr->gameObject()->name() + "_rt_texture");
    own->SetTexture("_RT_PAINT", target);
    return;
  }
  SurfacePainter* painter = get.Get();
  if (!brush || !painter) return;
  const float s = painter->brushSize + engine::Random::Range(-0.4f, 1.0f);
  const Vector3 scale = mr->transform()->lossyScale();
  const Vector2 tile(scale.x * s, scale.z * s);
  const Vector2 offset(0.5f - tile.x * textureCoord.x, 0.5f - tile.y * textureCoord.y);
  brush->SetTextureOffset("_BrushTexture", offset);
  brush->SetVector("_Offset", Vector4(offset, 0, 0));
  brush->SetTexture("_PrevImage", target);
  brush->SetFloat("_Alpha", engine::Random::Range(0.85f, 0.93f));
  brush->SetVector("_Tile", Vector4(tile, 0, 0));
  brush->SetColor("_B_COLOR", painter->RandomBrushColor());
  Stamp(target, *brush, g_format, false);
}

void SurfacePainter::PaintOnSurfaceWorldCoordinates(const Vector3& position, engine::Material* brush, float sizeMulti) {
  if (!isEnabled || !brush) return;
  if (!genericTexture) {
    const int w = static_cast<int>(worldSize.x * static_cast<float>(pixelPerMeter));
    const int h = static_cast<int>(worldSize.y * static_cast<float>(pixelPerMeter));
    genericTexture = std::make_shared<engine::RenderTexture>(w, h, 0, engine::RenderTextureFormat::ARGB4444);
    genericTexture->SetName("SurfaceWorld");
    for (const auto& m : worldPaintableMaterials) {
      if (!m) continue;
      m->SetTexture("_RT_PAINT", genericTexture);
      m->SetVector("_W_OFFSET", Vector4(-worldOffset.x, 0, -worldOffset.y, 0));
      m->SetVector("_W_SIZE", Vector4(worldSize.x, worldSize.y, 0, 0));
    }
  }
  const Vector2 offset(0.5f - (position.x - worldOffset.x) * positionMultiplayer.x / worldSize.x,
                       0.5f - (position.z - worldOffset.y) * positionMultiplayer.y / worldSize.y);
  brush->SetVector("_Offset", Vector4(offset, 0, 0));
  brush->SetTexture("_PrevImage", genericTexture);
  brush->SetFloat("_Alpha", engine::Random::Range(0.85f, 0.95f) * sizeMulti);
  brush->SetColor("_B_COLOR", RandomBrushColor());
  Stamp(genericTexture, *brush, engine::RenderTextureFormat::ARGB2101010, true);
}

void SurfacePainter::ResetSurface() {
  if (genericTexture) genericTexture->Release();
  genericTexture.reset();
}

engine::Color SurfacePainter::RandomBrushColor() const {
  return engine::Color::Lerp(brushColorLow, brushColorHigh, engine::Random::Range(0.0f, 1.0f));
}

void SurfacePainter::Stamp(const std::shared_ptr<engine::RenderTexture>& target, engine::Material& brush,
                           engine::RenderTextureFormat format, bool sRGB) {
  auto temp = engine::RenderTexture::GetTemporary(target->width(), target->height(), 0, format, sRGB);
  engine::RenderTexture::Blit(target, temp.get(), &brush);
  engine::RenderTexture::Copy(*temp, *target);
  engine::RenderTexture::ReleaseTemporary(temp);
}

SERPENT_REGISTER(SurfacePainter) {
  type.Field("dontDestroyObject", &SurfacePainter::dontDestroyObject);
  type.Field("brushTile", &SurfacePainter::brushTile);
  type.Field("brushMaterial", &SurfacePainter::brushMaterial);
  type.Field("worldPaintableMaterials", &SurfacePainter::worldPaintableMaterials);
  type.Field("positionMultiplayer", &SurfacePainter::positionMultiplayer);
  type.Field("brushColorLow", &SurfacePainter::brushColorLow);
  type.Field("brushColorHigh", &SurfacePainter::brushColorHigh);
  type.Field("brushSize", &SurfacePainter::brushSize);
  type.Field("pixelPerMeter", &SurfacePainter::pixelPerMeter);
  type.Field("worldSize", &SurfacePainter::worldSize);
  type.Field("worldOffset", &SurfacePainter::worldOffset);
  type.Field("graphicsFormat", &SurfacePainter::graphicsFormat);
  type.Field("offsetAdd", &SurfacePainter::offsetAdd);
  type.Field("isEnabled", &SurfacePainter::isEnabled);
  type.Method("ResetSurface", &SurfacePainter::ResetSurface);
}
