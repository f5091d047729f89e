// Base of everything that draws in the 3D scene: mesh, skinned mesh, trail, line and particle
// renderers. A renderer has one material: `sharedMaterial` is what it was given (often shared
// with other renderers, from data); `material()` is its own copy, made from the shared one on
// first access and kept from then on, so changing it changes this renderer alone.
// Enabled renderers on active objects register with the current runtime's RenderSystem.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Material;
class RenderSystem;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// What a renderer needs to emit its draws for one view.
struct RenderContext {
  Vector3 cameraPosition{0, 0, 0};
  Vector3 cameraForward{0, 0, 1};
  Vector3 cameraUp{0, 1, 0};
  bool shadowPass = false;
};

class Renderer : public Component {
 public:
  ~Renderer() override;

  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material (see above).
  std::shared_ptr<Material> material();
  // Assigning a material gives it to this renderer as is, like SetSharedMaterial.
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  // Matched against the camera's rendering-layer mask (bit n: rendering layer n).
  uint32_t renderingLayerMask = 1;
  int sortingOrder = 0;

  // World-space box around what it draws, metres.
  virtual Bounds bounds() const = 0;
  // Drawn by some camera in the last rendered frame.
  bool isVisible() const;

  // Once a frame before any view is drawn, while registered (trails record their path here).
  virtual void OnPreRender() {}
  // Called by the renderer for each view that sees this renderer's layer.
  virtual void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) = 0;
  // The material to draw with: the shared one, or the magenta error material when it is
  // missing or its shader failed.
  const Material* DrawMaterial() const;
  // A draw of `mesh` with this renderer's material, queue and shadow-receiving setting (identity
  // placement: world-space geometry, or set objectToWorld after).
  DrawItem MakeDraw(const Mesh* mesh) const;

  // A box transformed by a matrix, as a world-axis box around the result.
  static Bounds TransformBounds(const Bounds& local, const Matrix4& m);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  std::shared_ptr<Material> sharedMaterial_;
  bool ownsMaterial_ = false;
  RenderSystem* registeredWith_ = nullptr;
  long lastVisibleFrame_ = -2;
  // bounds() as taken by the culling of one frame, shared by its views and shadow passes.
  Bounds cullBounds_;
  long cullStamp_ = -1;
};

}  // namespace engine
