/*
 * Gives the world bounds and the draw for the mesh of a MeshFilter on the same object. Both go
 * through Filter(), which remembers the component it found. The world box is recomputed when the
 * mesh, its local box or the transform's version differs from the last computation.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"

namespace engine {

MeshFilter* MeshRenderer::Filter() const {
  MeshFilter* mf = filter_.Get();
  if (!mf) {
    mf = GetComponent<MeshFilter>();
    filter_ = mf;
  }
  return mf;
}

Bounds MeshRenderer::bounds() const {
  MeshFilter* mf = Filter();
  // Without a mesh the box shrinks to the object's position, and the cached one is left alone.
  if (!mf || !mf->sharedMesh()) return Bounds{transform()->position(), Vector3(0)};
  const Mesh* mesh = mf->sharedMesh().get();
  const Transform* t = transform();
  const Bounds& local = mesh->bounds();
  // The mesh's own box is compared by value: its vertices may be edited without a version bump.
  if (!boundsValid_ || boundsMesh_ != mesh || boundsVersion_ != t->version() || localBounds_.center != local.center ||
      localBounds_.extents != local.extents) {
    worldBounds_ = TransformBounds(local, t->localToWorldMatrix());
    localBounds_ = local;
    boundsMesh_ = mesh;
    boundsVersion_ = t->version();
    boundsValid_ = true;
  }
  return worldBounds_;
}

void MeshRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  MeshFilter* mf = Filter();
  if (!mf || !mf->sharedMesh() || mf->sharedMesh()->vertices.empty()) return;
  // The shadow pass leaves out renderers set to Off, the view pass those set to ShadowsOnly.
  if (context.shadowPass ? shadowCastingMode == ShadowCastingMode::Off
                         : shadowCastingMode == ShadowCastingMode::ShadowsOnly)
    return;
  DrawItem d = MakeDraw(mf->sharedMesh().get());
  d.objectToWorld = transform()->localToWorldMatrix();
  out.push_back(d);
}


SERPENT_REGISTER(MeshRenderer) { type.Base("Renderer"); }

}  // namespace engine
