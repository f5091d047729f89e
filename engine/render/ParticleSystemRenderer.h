// Draws the particles of the ParticleSystem on the same object as quads facing the camera,
// each with the particle's size (metres) and colour (vertex colour, times the material's).
// Particles never cast shadows.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleRenderMode { Billboard, HorizontalBillboard };

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer();
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;

  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;
  // The quads of the last view drawn (world space).
  const Mesh& mesh() const { return *mesh_; }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
