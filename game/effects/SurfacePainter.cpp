/*
 * Stamps brush marks into render textures that materials hold as _RT_PAINT. RaycastPaint casts a
 * world ray at a hidden collider copy of the object's mesh to learn the texture coordinate, and
 * PaintOnSurface marks that object's layer there. PaintOnSurfaceWorldCoordinates maps world x and
 * z onto one texture shared by the listed materials instead. Both fill in the brush's parameters
 * and end in Stamp, which draws. Awake has to run before any object can be marked, since
 * PaintOnSurface takes the brush size and colours from the instance in `get`.
 */
#include "game/effects/SurfacePainter.h"

#include <cmath>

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
#include "engine/render/Mesh.h"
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
  // The reference is empty once the copy has been destroyed; a new one is then built and replaces
  // the entry.
  if (known != surfaceMeshForGPU.end()) copy = known->second.Get();
  if (!copy) {
    // The renderer is what is tested here, and only while a copy has yet to be made; a known copy
    // skips this check.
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
  // The ray is tested against this collider alone, so nothing in between can block it; it reaches
  // 10 units.
  if (!copy->Raycast(engine::Ray(origin, dirrection), hit, 10)) return;
  if (!brushInMetres) {
    PaintOnSurface(mr, hit.textureCoord, brushMaterial.get());
    return;
  }
  const engine::Mesh* mesh = copy->sharedMesh().get();
  // (1, 1) is the answer for "no density found", both here and in PaintOnSurface, where it selects
  // the plain mapping.
  Vector2 density = MetresPerUv(mesh, hit.triangleIndex);
  if (density == Vector2(1, 1)) {
    // A face whose texture does not vary across it (a wall's side, say): the mesh's mean
    // density places the splat; a mesh with no usable texture space is not painted at all,
    // since one mark would cover it whole.
    auto known = meanDensity_.find(mesh);
    // The mean walks every triangle of the mesh, so it is worked out once per mesh and kept,
    // including the (0, 0) that means "do not paint".
    if (known == meanDensity_.end()) known = meanDensity_.emplace(mesh, MeanMetresPerUv(mesh)).first;
    density = known->second;
    if (density == Vector2(0, 0)) return;
  }
  PaintOnSurface(mr, hit.textureCoord, brushMaterial.get(), density);
}

// The square root of surface area over texture area gives one mean length per texture unit. A 2 x
// 8 quad that fills 0..1 has areas 16 and 1, so the result is 4 on both axes. A null mesh, missing
// texture coordinates or a zero area give (0, 0).
Vector2 SurfacePainter::MeanMetresPerUv(const engine::Mesh* mesh) {
  if (!mesh) return Vector2(0, 0);
  const auto& uv = mesh->uv[0];
  const size_t n = mesh->vertices.size();
  if (uv.size() < n) return Vector2(0, 0);
  double area = 0, uvArea = 0;
  for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
    const size_t a = static_cast<size_t>(mesh->triangles[t]), b = static_cast<size_t>(mesh->triangles[t + 1]),
                 c = static_cast<size_t>(mesh->triangles[t + 2]);
    // A negative index becomes a huge size_t in the casts above, so this one comparison rejects
    // both kinds of bad index.
    if (a >= n || b >= n || c >= n) continue;
    area += 0.5 * glm::length(glm::cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]));
    const Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
    // The absolute value keeps mirrored triangles from cancelling the others in the sum.
    uvArea += 0.5 * std::abs(static_cast<double>(d1.x) * d2.y - static_cast<double>(d2.x) * d1.y);
  }
  // Written as a negated comparison so that NaN is turned away too.
  if (!(area > 0) || !(uvArea > 0)) return Vector2(0, 0);
  const float m = static_cast<float>(std::sqrt(area / uvArea));
  return Vector2(m, m);
}

// Finds how far one unit of u and of v reaches across this triangle, in mesh space before the
// object's scale. With edges (2, 0, 0) and (0, 0, 3) and texture edges (0.5, 0) and (0, 1), det is
// 0.5, the tangents have lengths 4 and 3, and the result is (4, 3).
Vector2 SurfacePainter::MetresPerUv(const engine::Mesh* mesh, int triangle) {
  const Vector2 none(1, 1);
  if (!mesh || triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= mesh->triangles.size()) return none;
  const auto& uv = mesh->uv[0];
  const int i0 = mesh->triangles[static_cast<size_t>(triangle) * 3], i1 = mesh->triangles[static_cast<size_t>(triangle) * 3 + 1],
            i2 = mesh->triangles[static_cast<size_t>(triangle) * 3 + 2];
  const int n = mesh->vertexCount();
  if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n || static_cast<int>(uv.size()) < n) return none;
  // The edges in space and in texture space: e = dP/du * du + dP/dv * dv; solve for the two
  // tangents and take their lengths.
  const Vector3 e1 = mesh->vertices[static_cast<size_t>(i1)] - mesh->vertices[static_cast<size_t>(i0)];
  const Vector3 e2 = mesh->vertices[static_cast<size_t>(i2)] - mesh->vertices[static_cast<size_t>(i0)];
  const Vector2 d1 = uv[static_cast<size_t>(i1)] - uv[static_cast<size_t>(i0)];
  const Vector2 d2 = uv[static_cast<size_t>(i2)] - uv[static_cast<size_t>(i0)];
  const float det = d1.x * d2.y - d2.x * d1.y;
  // A determinant near zero means that the texture edges are parallel or have no length, so the
  // tangents cannot be solved for.
  if (std::abs(det) < 1e-12f) return none;
  const Vector3 dPdu = (e1 * d2.y - e2 * d1.y) / det;
  const Vector3 dPdv = (e2 * d1.x - e1 * d2.x) / det;
  const float mu = glm::length(dPdu), mv = glm::length(dPdv);
  if (!(mu > 1e-6f) || !(mv > 1e-6f) || !std::isfinite(mu) || !std::isfinite(mv)) return none;
  return Vector2(mu, mv);
}

void SurfacePainter::PaintOnSurface(engine::MeshRenderer* mr, const Vector2& textureCoord, engine::Material* brush) {
  PaintOnSurface(mr, textureCoord, brush, Vector2(1, 1));
}

void SurfacePainter::PaintOnSurface(engine::MeshRenderer* mr, const Vector2& textureCoord, engine::Material* brush,
                                    const Vector2& metresPerUv) {
  if (!mr) return;
  const auto& shared = mr->sharedMaterial();
  if (!shared || !shared->HasProperty("_RT_PAINT")) {
    engine::Log::Info("Material: " + mr->gameObject()->name() + ", does not have property: _RT_PAINT", mr);
    return;
  }
  std::shared_ptr<engine::Material> own = mr->material();
  // A texture of another kind in the slot fails the cast and counts as no layer, so it is replaced
  // by a new one.
  auto target = std::dynamic_pointer_cast<engine::RenderTexture>(own->GetTexture("_RT_PAINT"));
  if (!target) {
    // The first hit only makes the layer.
    target = std::make_shared<engine::RenderTexture>(renderTextureSize, renderTextureSize, 1, g_format);
    target->SetName(mr->gameObject()->name() + "_rt_texture");
    own->SetTexture("_RT_PAINT", target);
    // Done once, when the layer is made; later hits read the scale and offset back from the
    // material.
    FitLayerToMesh(*mr, *own);
    return;
  }
  SurfacePainter* painter = get.Get();
  if (!brush || !painter) return;
  // Where the hit lies on the layer, and how many metres one unit of the layer spans.
  const Vector2 layerScale = own->GetTextureScale("_RT_PAINT");
  // The same mapping FitLayerToMesh stored: for a road whose v runs from 0 to 20 the scale is
  // 0.05, so a hit at v = 5 lies at 0.25 on the layer.
  const Vector2 at = textureCoord * layerScale + own->GetTextureOffset("_RT_PAINT");
  const bool plain = metresPerUv == Vector2(1, 1);
  // On that road, at 2 m per unit of v, one unit of the layer spans 2 / 0.05 = 40 m. The plain
  // case leaves the layer's scale out.
  const Vector2 metres = plain ? metresPerUv : Vector2(metresPerUv.x / layerScale.x, metresPerUv.y / layerScale.y);
  const float s = painter->brushSize + engine::Random::Range(-0.4f, 1.0f);
  const Vector3 scale = mr->transform()->lossyScale();
  // The object's scale turns mesh lengths into world ones; u is paired with its x and v with its
  // z. The random part of s varies the mark from hit to hit.
  const Vector2 tile(scale.x * s * metres.x, scale.z * s * metres.y);
  // Solves tile * at + offset = 0.5, which puts the middle of the brush on the hit. With a tile of
  // 40 and a hit at 0.25 the offset is -9.5, and 40 * 0.25 - 9.5 = 0.5.
  const Vector2 offset(0.5f - tile.x * at.x, 0.5f - tile.y * at.y);
  brush->SetTextureOffset("_BrushTexture", offset);
  brush->SetVector("_Offset", Vector4(offset, 0, 0));
  brush->SetTexture("_PrevImage", target);
  brush->SetFloat("_Alpha", engine::Random::Range(0.85f, 0.93f));
  brush->SetVector("_Tile", Vector4(tile, 0, 0));
  brush->SetColor("_B_COLOR", painter->RandomBrushColor());
  Stamp(target, *brush, g_format, false);
}

void SurfacePainter::FitLayerToMesh(engine::MeshRenderer& mr, engine::Material& own) {
  // A mesh whose texture repeats (a road tiled along its length: v runs to tens) would show one
  // mark at every repeat; its whole texture range is brought onto the layer once instead. A
  // mesh within 0..1 keeps the plain mapping.
  auto* filter = mr.gameObject()->GetComponent<engine::MeshFilter>();
  const engine::Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
  if (!mesh || mesh->uv[0].empty()) return;
  // Starting from 0..1 means the range can only grow, so a mesh inside it ends with scale 1 and
  // offset 0.
  Vector2 lo(0, 0), hi(1, 1);
  for (const Vector2& uv : mesh->uv[0]) {
    lo = glm::min(lo, uv);
    hi = glm::max(hi, uv);
  }
  const Vector2 span = hi - lo;
  if (!(span.x > 0) || !(span.y > 0)) return;
  own.SetTextureScale("_RT_PAINT", Vector2(1.0f / span.x, 1.0f / span.y));
  // For coordinates from -1 to 3 the span is 4, and scale and offset are both 0.25: -1 lands on 0
  // and 3 on 1.
  own.SetTextureOffset("_RT_PAINT", Vector2(-lo.x / span.x, -lo.y / span.y));
}

void SurfacePainter::PaintOnSurfaceWorldCoordinates(const Vector3& position, engine::Material* brush, float sizeMulti) {
  if (!isEnabled || !brush) return;
  // Made on the first stamp, and again on the first one after ResetSurface; each time the listed
  // materials are bound to the new texture. A world of 50 m at 10 pixels per metre gives 500
  // pixels.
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
  // As for objects, the offset moves the brush's middle to the mark. With worldSize.x 50,
  // worldOffset.x 0 and a multiplier of 1, a position at x = 10 gives 0.5 - 0.2 = 0.3.
  const Vector2 offset(0.5f - (position.x - worldOffset.x) * positionMultiplayer.x / worldSize.x,
                       0.5f - (position.z - worldOffset.y) * positionMultiplayer.y / worldSize.y);
  brush->SetVector("_Offset", Vector4(offset, 0, 0));
  brush->SetTexture("_PrevImage", genericTexture);
  // Despite its name, sizeMulti scales the opacity of the mark; nothing here changes its size.
  brush->SetFloat("_Alpha", engine::Random::Range(0.85f, 0.95f) * sizeMulti);
  brush->SetColor("_B_COLOR", RandomBrushColor());
  Stamp(genericTexture, *brush, engine::RenderTextureFormat::ARGB2101010, true);
}

// Clears only the shared world texture; the layers of single objects stay as they are.
void SurfacePainter::ResetSurface() {
  if (genericTexture) genericTexture->Release();
  genericTexture.reset();
}

engine::Color SurfacePainter::RandomBrushColor() const {
  // One random weight serves the whole colour, so the result lies on the line between the two
  // ends.
  return engine::Color::Lerp(brushColorLow, brushColorHigh, engine::Random::Range(0.0f, 1.0f));
}

// Callers set the brush's parameters first, with _PrevImage as the target itself. A texture cannot
// be read and drawn into in the same pass, so the brush draws old layer and new mark into a
// temporary of equal size, which is then copied back.
void SurfacePainter::Stamp(const std::shared_ptr<engine::RenderTexture>& target, engine::Material& brush,
                           engine::RenderTextureFormat format, bool sRGB) {
  ++stampCount;
  auto temp = engine::RenderTexture::GetTemporary(target->width(), target->height(), 0, format, sRGB);
  engine::RenderTexture::Blit(target, temp.get(), &brush);
  engine::RenderTexture::Copy(*temp, *target);
  engine::RenderTexture::ReleaseTemporary(temp);
  // The brush is a shared asset that outlives scenes: it must not keep the last layer alive.
  brush.SetTexture("_PrevImage", nullptr);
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
  type.Field("brushInMetres", &SurfacePainter::brushInMetres);
  type.Method("ResetSurface", &SurfacePainter::ResetSurface);
}
