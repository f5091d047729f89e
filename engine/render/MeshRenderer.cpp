#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  MeshFilter* mf = GetComponent<MeshFilter>();
  if (!mf || !mf->sharedMesh()) return Bounds{transform()->position(), Vector3(0)};
  return TransformBounds(mf->sharedMesh()->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  MeshFilter* mf = GetComponent<MeshFilter>();
  if (!mf || !mf->sharedMesh() || mf->sharedMesh()->vertices.empty()) return;
  if (context.shadowPass ? shadowCastingMode == ShadowCastingMode::Off
                         : shadowCastingMode == ShadowCastingMode::ShadowsOnly)
    return;
  DrawItem d = MakeDraw(mf->sharedMesh().get());
  d.objectToWorld = transform()->localToWorldMatrix();
  out.push_back(d);
}


SERPENT_REGISTER(MeshRenderer) { type.Base("Renderer"); }

}  // namespace engine
