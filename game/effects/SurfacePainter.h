// Paint that particles leave on surfaces. A hit object's mesh gets a paint layer (a render target
// in its texture space, shown by its material's "_RT_PAINT"); each stamp draws the layer through
// the brush material into a pooled temporary and copies it back, all on the GPU. Where on the
// mesh a ray hit comes from one ray test against a hidden collider copy of the object, made once
// per object on the layer "GPUPAINT". A second mode paints into one world-space target over a
// rectangle of the ground (X and Z); it is off unless `isEnabled` is set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/RenderTexture.h"
#include "game/core/Singleton.h"

namespace engine {
class Material;
class Mesh;
class MeshCollider;
class MeshRenderer;
class SceneObject;
}  // namespace engine

class SurfacePainter : public Singleton<SurfacePainter> {
 public:
  float brushTile = 1;  // not used
  std::shared_ptr<engine::Material> brushMaterial;
  std::vector<std::shared_ptr<engine::Material>> worldPaintableMaterials;
  std::shared_ptr<engine::RenderTexture> genericTexture;
  static constexpr int renderTextureSize = 768;
  engine::Vector2 positionMultiplayer{1, 1};
  engine::Color brushColorLow{1, 1, 1, 1};
  engine::Color brushColorHigh{1, 1, 1, 1};
  float brushSize = 0.8f;
  int pixelPerMeter = 128;
  engine::Vector2 worldSize{10, 10};
  engine::Vector2 worldOffset{0, 0};
  engine::RenderTextureFormat graphicsFormat = engine::RenderTextureFormat::ARGBHalf;  // not used
  float offsetAdd = 0.5f;  // not used
  bool isEnabled = false;
  // Brush sizes in metres of surface: brushSize is then splats per metre, whatever the mesh's
  // texture density (a road's texture runs tens of times along it). Off: the brush scales with
  // the texture space, the plain rule.
  bool brushInMetres = false;
  std::map<const engine::SceneObject*, engine::Ref<engine::MeshCollider>> surfaceMeshForGPU;
  int defaultMask = 0;
  static engine::Ref<SurfacePainter> get;
  static engine::RenderTextureFormat g_format;
  static inline uint64_t stampCount = 0;  // stamps drawn in this process, for measurements

  void RaycastPaint(const engine::Vector3& origin, const engine::Vector3& dirrection, engine::MeshRenderer* mr);
  static void PaintOnSurface(engine::MeshRenderer* mr, const engine::Vector2& textureCoord, engine::Material* brush);
  // The same with the surface's texture density at the hit: metres of mesh (before the
  // object's scale) per unit of u and of v. A long road whose texture space runs once along it
  // then gets a round splat of the brush's size in metres, not a streak across the whole road;
  // (1, 1) is the plain stamp above.
  static void PaintOnSurface(engine::MeshRenderer* mr, const engine::Vector2& textureCoord, engine::Material* brush,
                             const engine::Vector2& metresPerUv);
  // Metres of mesh per unit of u and v over triangle `triangle` of `mesh`; (1, 1) when the
  // triangle is missing or its texture space degenerate.
  static engine::Vector2 MetresPerUv(const engine::Mesh* mesh, int triangle);
  // The same over the whole mesh (its area over its texture area, the same both ways); (0, 0)
  // when the mesh has no usable texture space.
  static engine::Vector2 MeanMetresPerUv(const engine::Mesh* mesh);
  void PaintOnSurfaceWorldCoordinates(const engine::Vector3& position, engine::Material* brush, float sizeMulti);
  void ResetSurface();

 protected:
  void Awake() override;

 private:
  engine::Color RandomBrushColor() const;
  static void FitLayerToMesh(engine::MeshRenderer& mr, engine::Material& own);
  std::map<const engine::Mesh*, engine::Vector2> meanDensity_;  // per painted mesh, made when needed
  // The brush drawn over `target` through a pooled temporary and copied back.
  static void Stamp(const std::shared_ptr<engine::RenderTexture>& target, engine::Material& brush,
                    engine::RenderTextureFormat format, bool sRGB);
};
