// Draws the mesh of the MeshFilter on the same object with the renderer's material, placed by
// the object's transform.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Renderer {
 public:
  // Cached by the transform's version and the mesh, so a still object costs a compare.
  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;

 private:
  // The filter on the same object, looked up again only once it is gone.
  MeshFilter* Filter() const;
  mutable Ref<MeshFilter> filter_;
  mutable Bounds worldBounds_;
  mutable Bounds localBounds_;
  mutable const Mesh* boundsMesh_ = nullptr;
  mutable uint64_t boundsVersion_ = 0;
  mutable bool boundsValid_ = false;
};

}  // namespace engine
