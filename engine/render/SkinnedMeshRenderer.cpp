/*
 * Draws a mesh bent by its bones, and caches the matrices and bounds this needs. Drawing, baking
 * and bounds all go through ComputeSkinMatrices, which rebuilds skin_ only when SkinCurrent finds
 * that the mesh, a bone or the renderer's own transform has changed. A mesh that fails the Skinned
 * test is placed rigidly by its own transform.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/render/Material.h"

namespace engine {

// BakeMesh indexes the weights by vertex, so the counts must match. Bind poses must exist because
// bounds() reads skin[0] without a check.
bool SkinnedMeshRenderer::Skinned() const {
  return sharedMesh_ && !sharedMesh_->bindposes.empty() && sharedMesh_->boneWeights.size() == sharedMesh_->vertices.size();
}

// Compares against the state recorded at the last rebuild. Key slot 0 is the renderer's own
// transform and bone k sits at k + 1, so three bones make four entries. The caller must have
// checked that sharedMesh_ is set.
bool SkinnedMeshRenderer::SkinCurrent() const {
  if (!skinValid_ || skinMesh_ != sharedMesh_.get() || skinMeshVersion_ != sharedMesh_->version()) return false;
  size_t n = std::min(sharedMesh_->bindposes.size(), static_cast<size_t>(kMaxBones));
  if (skinKey_.size() != n + 1) return false;
  const Transform* own = transform();
  if (!(skinKey_[0] == PoseKey{own, own->version()})) return false;
  for (size_t k = 0; k < n; ++k) {
    SceneObject* bone = k < bones.size() ? bones[k].Get() : nullptr;
    const Transform* t = bone ? &bone->transform() : nullptr;
    // A missing bone is recorded as null with version 0, so a bone that vanishes or appears forces
    // a rebuild.
    if (!(skinKey_[k + 1] == PoseKey{t, t ? t->version() : 0})) return false;
  }
  return true;
}

const std::vector<Matrix4>& SkinnedMeshRenderer::ComputeSkinMatrices() const {
  if (!sharedMesh_) {
    skin_.clear();
    skinValid_ = false;
    return skin_;
  }
  if (SkinCurrent()) return skin_;
  const Transform* ownT = transform();
  const Matrix4& own = ownT->localToWorldMatrix();
  size_t n = std::min(sharedMesh_->bindposes.size(), static_cast<size_t>(kMaxBones));
  // Same size as last time keeps the buffer, so draws already handed out still point at it.
  skin_.resize(n);
  skinKey_.resize(n + 1);
  skinKey_[0] = {ownT, ownT->version()};
  for (size_t k = 0; k < n; ++k) {
    SceneObject* bone = k < bones.size() ? bones[k].Get() : nullptr;
    const Transform* t = bone ? &bone->transform() : nullptr;
    // The bind pose applies first, then the bone's placement in the world. Vertices of a missing
    // bone follow the renderer's own transform.
    skin_[k] = t ? t->localToWorldMatrix() * sharedMesh_->bindposes[k] : own;
    skinKey_[k + 1] = {t, t ? t->version() : 0};
  }
  skinMesh_ = sharedMesh_.get();
  skinMeshVersion_ = sharedMesh_->version();
  skinValid_ = true;
  // The cached box was built from the old matrices.
  skinBoundsValid_ = false;
  return skin_;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
  out.Clear();
  if (!sharedMesh_) return;
  const Mesh& src = *sharedMesh_;
  out.vertices = src.vertices;
  out.normals = src.normals;
  out.uv = src.uv;
  out.colors = src.colors;
  out.triangles = src.triangles;
  // Skin matrices lead to world space, while the baked mesh is stored in the renderer's local
  // space.
  const Matrix4 toLocal = transform()->worldToLocalMatrix();
  if (Skinned()) {
    const auto& skin = ComputeSkinMatrices();
    int limit = quality == SkinQuality::Bone1 ? 1 : quality == SkinQuality::Bone2 ? 2 : 4;
    for (size_t i = 0; i < src.vertices.size(); ++i) {
      const BoneWeight& bw = src.boneWeights[i];
      Matrix4 m(0.0f);
      float total = 0;
      for (int j = 0; j < limit; ++j) {
        if (bw.weight[j] <= 0) continue;
        // Keeps an out-of-range index inside the array: with 10 matrices, index 12 uses the last
        // one, 9.
        int b = std::clamp(bw.boneIndex[j], 0, static_cast<int>(skin.size()) - 1);
        m += skin[static_cast<size_t>(b)] * bw.weight[j];
        total += bw.weight[j];
      }
      // Dividing by the total makes up for weights cut off by the limit: 0.5 and 0.3 out of 0.5,
      // 0.3, 0.2 act as 0.625 and 0.375. A vertex with no positive weight keeps its place.
      m = total > 0 ? toLocal * (m / total) : Matrix4(1.0f);
      out.vertices[i] = Vector3(m * Vector4(src.vertices[i], 1));
      if (i < out.normals.size()) out.normals[i] = glm::normalize(glm::mat3(m) * src.normals[i]);
    }
  }
  out.RecalculateBounds();
  out.MarkChanged();
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!sharedMesh_) return Bounds{transform()->position(), Vector3(0)};
  if (!Skinned()) return TransformBounds(sharedMesh_->bounds(), transform()->localToWorldMatrix());
  // Every skinned vertex is a weighted mean of its bone-transformed copies, so it lies inside
  // the box around the mesh bounds carried by every skin matrix.
  const auto& skin = ComputeSkinMatrices();
  const Bounds& local = sharedMesh_->bounds();
  // Tested only after ComputeSkinMatrices, which clears the flag when it rebuilds.
  if (skinBoundsValid_ && skinBoundsLocal_.center == local.center && skinBoundsLocal_.extents == local.extents)
    return skinBounds_;
  Bounds b = TransformBounds(local, skin[0]);
  for (size_t k = 1; k < skin.size(); ++k) {
    Bounds o = TransformBounds(local, skin[k]);
    b.Encapsulate(o.min());
    b.Encapsulate(o.max());
  }
  skinBounds_ = b;
  skinBoundsLocal_ = local;
  skinBoundsValid_ = true;
  return b;
}

void SkinnedMeshRenderer::CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) {
  if (!sharedMesh_ || sharedMesh_->vertices.empty()) return;
  // Off skips only shadow passes and ShadowsOnly skips only normal views; other modes draw in
  // both.
  if (context.shadowPass ? shadowCastingMode == ShadowCastingMode::Off
                         : shadowCastingMode == ShadowCastingMode::ShadowsOnly)
    return;
  DrawItem d = MakeDraw(sharedMesh_.get());
  d.objectToWorld = transform()->localToWorldMatrix();
  if (Skinned()) {
    const auto& skin = ComputeSkinMatrices();
    // The draw borrows skin_ without copying it, so this renderer must stay alive until the draw
    // is done.
    d.bones = skin.data();
    d.boneCount = static_cast<int>(skin.size());
    d.bonesPerVertex = quality == SkinQuality::Bone1 ? 1 : quality == SkinQuality::Bone2 ? 2 : 4;
  }
  out.push_back(d);
}


SERPENT_REGISTER(SkinnedMeshRenderer) {
  RegisterEnum<SkinQuality>({{"Auto", 0}, {"Bone1", 1}, {"Bone2", 2}, {"Bone4", 4}});
  type.Base("Renderer");
  type.Property<std::shared_ptr<Mesh>>("sharedMesh", [](SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& m) { r.SetSharedMesh(m); });
  type.Field("bones", &SkinnedMeshRenderer::bones);
  type.Field("rootBone", &SkinnedMeshRenderer::rootBone);
  type.Field("quality", &SkinnedMeshRenderer::quality);
}

}  // namespace engine
