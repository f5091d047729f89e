/*
 * Ties a component to the RenderSystem that was current when it was enabled, and settles which
 * material it draws with. Disabling, destruction and the visibility test use the stored
 * registeredWith_ pointer and do not ask for the current system again. MakeDraw fills a draw with
 * the material that DrawMaterial resolves.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/Renderer.h"

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Renderer::~Renderer() {
  if (registeredWith_) registeredWith_->Unregister(this);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterial_ = std::move(m);
  // Makes the next material() call clone again, so the material given here is not changed through
  // it.
  ownsMaterial_ = false;
}

std::shared_ptr<Material> Renderer::material() {
  if (!ownsMaterial_) {
    // The copy replaces the shared pointer, so sharedMaterial() returns it too from now on.
    sharedMaterial_ = sharedMaterial_ ? sharedMaterial_->Clone() : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return sharedMaterial_;
}

// lastVisibleFrame_ starts at -2, so at frame index 0 the test is -2 >= -1 and an unseen renderer
// counts as hidden.
bool Renderer::isVisible() const { return registeredWith_ && lastVisibleFrame_ >= registeredWith_->frameIndex() - 1; }

const Material* Renderer::DrawMaterial() const {
  const Material* m = sharedMaterial_.get();
  if (!m || !m->shader() || m->shader()->broken()) return Material::ErrorMaterial().get();
  return m;
}

Bounds Renderer::TransformBounds(const Bounds& local, const Matrix4& m) {
  // Arvo's method: the new extents are the absolute matrix applied to the old ones.
  Bounds out;
  out.center = Vector3(m * Vector4(local.center, 1));
  Matrix4 a = m;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) a[c][r] = std::abs(m[c][r]);
  // A quarter turn about z takes extents (2, 1, 0) to (1, 2, 0); without the absolute values one
  // of them would come out negative.
  out.extents = glm::mat3(a) * local.extents;
  return out;
}

void Renderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registeredWith_ = rs;
  }
}

void Renderer::OnDisable() {
  if (registeredWith_) registeredWith_->Unregister(this);
  // Keeps the destructor from unregistering a second time.
  registeredWith_ = nullptr;
}


SERPENT_REGISTER(Renderer) {
  RegisterEnum<ShadowCastingMode>({{"Off", 0}, {"On", 1}, {"TwoSided", 2}, {"ShadowsOnly", 3}});
  auto setMaterial = [](Renderer& r, const std::shared_ptr<Material>& m) { r.SetSharedMaterial(m); };
  type.Property<std::shared_ptr<Material>>("sharedMaterial", setMaterial);
  type.Property<std::shared_ptr<Material>>("material", setMaterial);
  type.Field("shadowCastingMode", &Renderer::shadowCastingMode);
  type.Field("receiveShadows", &Renderer::receiveShadows);
  type.Property<int>("renderingLayerMask", [](Renderer& r, const int& v) { r.renderingLayerMask = static_cast<uint32_t>(v); });
  type.Field("sortingOrder", &Renderer::sortingOrder);
}

DrawItem Renderer::MakeDraw(const Mesh* mesh) const {
  DrawItem d;
  d.mesh = mesh;
  d.material = DrawMaterial();
  d.receiveShadows = receiveShadows;
  d.queue = d.material->renderQueue();
  return d;
}

}  // namespace engine
