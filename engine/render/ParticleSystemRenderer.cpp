/*
 * Turns the live particles into one mesh of quads, rebuilt for the camera of each view.
 * CollectDraws reads the particles and their world positions from the ParticleSystem on the same
 * object and queues a single draw for the lot. Later calls overwrite the mesh, so its contents
 * belong to the latest view.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/ParticleSystemRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

ParticleSystemRenderer::ParticleSystemRenderer() : mesh_(std::make_shared<Mesh>()) {
  mesh_->SetName("Particles");
  shadowCastingMode = ShadowCastingMode::Off;
  receiveShadows = false;
}

Bounds ParticleSystemRenderer::bounds() const {
  ParticleSystem* ps = GetComponent<ParticleSystem>();
  return ps ? ps->worldBounds() : Bounds{transform()->position(), Vector3(0)};
}

void ParticleSystemRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  if (context.shadowPass) return;
  ParticleSystem* ps = GetComponent<ParticleSystem>();
  if (!ps || ps->particleCount() == 0) return;
  // The operand order matters: up +y and forward +z give right = +x.
  Vector3 up = context.cameraUp, right = glm::cross(context.cameraUp, context.cameraForward);
  if (renderMode == ParticleRenderMode::HorizontalBillboard) {
    right = Vector3(1, 0, 0);
    up = Vector3(0, 0, 1);
  }
  Mesh& m = *mesh_;
  const auto& parts = ps->particles();
  size_t n = parts.size();
  m.vertices.resize(n * 4);
  m.colors.resize(n * 4);
  m.uv[0].resize(n * 4);
  // One normal serves all the quads, pointing back at the camera even when they lie flat.
  m.normals.assign(n * 4, -context.cameraForward);
  m.triangles.resize(n * 6);
  for (size_t i = 0; i < n; ++i) {
    const Particle& p = parts[i];
    Vector3 c = ps->ToWorld(p.position);
    Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
    size_t v = i * 4;
    m.vertices[v + 0] = c - r - u;
    m.vertices[v + 1] = c - r + u;
    m.vertices[v + 2] = c + r + u;
    m.vertices[v + 3] = c + r - u;
    m.uv[0][v + 0] = {0, 0};
    m.uv[0][v + 1] = {0, 1};
    m.uv[0][v + 2] = {1, 1};
    m.uv[0][v + 3] = {1, 0};
    for (int k = 0; k < 4; ++k) m.colors[v + static_cast<size_t>(k)] = p.color;
    int b = static_cast<int>(v);
    int* t = &m.triangles[i * 6];
    // Quad 2 starts at vertex 8 and gets 8, 9, 10 and 8, 10, 11. This winding puts the front
    // towards the camera, or towards +y for horizontal quads.
    t[0] = b, t[1] = b + 1, t[2] = b + 2, t[3] = b, t[4] = b + 2, t[5] = b + 3;
  }
  m.RecalculateBounds();
  m.MarkChanged();
  DrawItem d = MakeDraw(mesh_.get());
  d.receiveShadows = false;  // particles are lit flat
  out.push_back(d);
}


SERPENT_REGISTER(ParticleSystemRenderer) {
  RegisterEnum<ParticleRenderMode>({{"Billboard", 0}, {"HorizontalBillboard", 1}});
  type.Base("Renderer");
  type.Field("renderMode", &ParticleSystemRenderer::renderMode);
}

}  // namespace engine
