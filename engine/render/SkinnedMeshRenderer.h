// Draws a mesh bent by bones, skinned on the GPU from up to four bones a vertex. The mesh
// carries the bone weights (bone indices into `bones`) and one bind pose per bone: the matrix
// from mesh space into that bone's local space at binding time. A vertex ends up at
//   sum over its bones k of weight_k × (bone_k local-to-world × bindpose_k) × vertex
// in world space; the renderer's own transform does not move a skinned vertex. A vertex with
// no weight, or a mesh without weights, follows the renderer's transform instead. A destroyed
// bone counts as the renderer's transform.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class SkinQuality { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };

class SkinnedMeshRenderer : public Renderer {
 public:
  // Bones a GPU draw takes; a mesh with more draws with the first 64.
  static constexpr int kMaxBones = 64;

  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) { sharedMesh_ = std::move(m); }

  std::vector<Ref<SceneObject>> bones;
  Ref<SceneObject> rootBone;
  // Bones a vertex follows: Auto and Bone4 use all four weights.
  SkinQuality quality = SkinQuality::Auto;

  // The skin matrices of the current bone poses, one per bind pose. Kept until a bone, the
  // renderer's transform or the mesh changes, so the views and the shadow pass of a frame and
  // the bounds share one computation.
  const std::vector<Matrix4>& ComputeSkinMatrices() const;
  // CPU skinning of the current pose into `out`, in the renderer's local space (what a mesh
  // collider or a snapshot of the bent shape needs).
  void BakeMesh(Mesh& out);

  Bounds bounds() const override;
  void CollectDraws(const RenderContext& context, std::vector<DrawItem>& out) override;

 private:
  bool Skinned() const;
  bool SkinCurrent() const;
  std::shared_ptr<Mesh> sharedMesh_;
  mutable std::vector<Matrix4> skin_;
  // What skin_ was computed from: the mesh and its version, then each transform and its version
  // (the renderer's own first, then one per bone; null for a missing bone).
  struct PoseKey {
    const Transform* transform;
    uint64_t version;
    bool operator==(const PoseKey&) const = default;
  };
  mutable std::vector<PoseKey> skinKey_;
  mutable const Mesh* skinMesh_ = nullptr;
  mutable uint64_t skinMeshVersion_ = 0;
  mutable bool skinValid_ = false;
  mutable Bounds skinBounds_;
  mutable Bounds skinBoundsLocal_;
  mutable bool skinBoundsValid_ = false;
};

}  // namespace engine
