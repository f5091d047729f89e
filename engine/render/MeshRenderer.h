// Draws the mesh of the MeshFilter on the same object with the renderer's material, placed by
// the object's transform.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;
};

}  // namespace engine
