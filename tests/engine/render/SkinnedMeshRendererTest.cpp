// Skinning on the CPU side: the pose a set of bones and bind poses gives (what the GPU path draws
// and BakeMesh returns), unweighted vertices and missing bones, skin quality, and bounds.
#include <gtest/gtest.h>

#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Two bones along z at −1 and +1; vertex i of `points` carries weights[i] for bones 0 and 1.
class SkinnedMeshRendererTest : public rendertest::RenderFixture {
 protected:
  SkinnedMeshRenderer* Make(const std::vector<Vector3>& points, const std::vector<Vector2>& weights) {
    owner = runtime().CreateObject("Skin");
    owner->transform().SetPosition({0, 1, 0});
    a = runtime().CreateObject("A");
    b = runtime().CreateObject("B");
    a->transform().SetPosition({0, 1, -1});
    b->transform().SetPosition({0, 1, 1});
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = points;
    mesh->normals.assign(points.size(), Vector3(0, 1, 0));
    for (const Vector2& w : weights) {
      BoneWeight bw;
      bw.boneIndex = {0, 1, 0, 0};
      bw.weight = {w.x, w.y, 0, 0};
      mesh->boneWeights.push_back(bw);
    }
    for (SceneObject* bone : {a, b})
      mesh->bindposes.push_back(bone->transform().worldToLocalMatrix() * owner->transform().localToWorldMatrix());
    mesh->RecalculateBounds();
    auto* r = owner->AddComponent<SkinnedMeshRenderer>();
    r->SetSharedMesh(mesh);
    r->bones = {Ref<SceneObject>(a), Ref<SceneObject>(b)};
    r->SetSharedMaterial(Colored("Lit", Color::White()));
    return r;
  }
  Vector3 Baked(SkinnedMeshRenderer* r, size_t i) {
    Mesh out;
    r->BakeMesh(out);
    return owner->transform().TransformPoint(out.vertices[i]);  // BakeMesh is renderer-local
  }
  // Every vertex of the current pose lies in the renderer's bounds.
  void ExpectBoundsHoldThePose(SkinnedMeshRenderer* r) {
    Mesh out;
    r->BakeMesh(out);
    Bounds bb = r->bounds();
    for (const Vector3& v : out.vertices) {
      Vector3 world = owner->transform().TransformPoint(v);
      EXPECT_TRUE(bb.Contains(world + (bb.center - world) * 1e-4f)) << world.x << "," << world.y << "," << world.z;
    }
  }
  SceneObject *owner = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(SkinnedMeshRendererTest, VerticesFollowTheirBonesByWeight) {
  auto* r = Make({{0, 0, 1.5f}, {0, 0, 0}, {0, 0, -1.5f}}, {{0, 1}, {0.5f, 0.5f}, {1, 0}});
  // At the bind pose nothing moves.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(glm::length(Baked(r, i) - (Vector3(0, 1, 0) + r->sharedMesh()->vertices[i])), 0, 1e-5f);

  // Bone B turns 90 degrees about y where it stands: its vertex half a metre ahead swings to +x.
  b->transform().SetRotation(math::AngleAxis(90, {0, 1, 0}));
  EXPECT_NEAR(glm::length(Baked(r, 0) - Vector3(0.5f, 1, 1)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(Baked(r, 2) - Vector3(0, 1, -1.5f)), 0, 1e-5f) << "bone A's vertex stays";
  // The shared vertex is the mean of its two bone-carried copies: (0,1,0) and (−1,1,1).
  EXPECT_NEAR(glm::length(Baked(r, 1) - Vector3(-0.5f, 1, 0.5f)), 0, 1e-5f);

  // Moving the renderer's own object moves no skinned vertex.
  owner->transform().SetPosition({5, 5, 5});
  EXPECT_NEAR(glm::length(Baked(r, 2) - Vector3(0, 1, -1.5f)), 0, 1e-5f);

  // Bone1 quality: only the first weight counts.
  r->quality = SkinQuality::Bone1;
  EXPECT_NEAR(glm::length(Baked(r, 1) - Vector3(0, 1, 0)), 0, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, UnweightedVerticesAndLostBonesFollowTheRenderer) {
  auto* r = Make({{0, 0, 0.5f}, {0, 0, -0.5f}}, {{0, 0}, {0, 1}});
  owner->transform().SetPosition({0, 3, 0});
  EXPECT_NEAR(glm::length(Baked(r, 0) - Vector3(0, 3, 0.5f)), 0, 1e-5f) << "no weight: the renderer's transform";
  runtime().DestroyImmediate(b);
  EXPECT_NEAR(glm::length(Baked(r, 1) - Vector3(0, 3, -0.5f)), 0, 1e-5f) << "a destroyed bone counts as the renderer";
}

TEST_F(SkinnedMeshRendererTest, BoundsHoldTheBentShapeAndCullingUsesThem) {
  std::vector<Vector3> pts;
  std::vector<Vector2> w;
  auto tube = PrimitiveMeshes::TubeSection(0.3f, 3, 9, 12);
  for (const Vector3& v : tube->vertices) {
    pts.push_back(v);
    float t = std::clamp(v.z / 3 + 0.5f, 0.0f, 1.0f);
    w.push_back({1 - t, t});
  }
  auto* r = Make(pts, w);
  b->transform().SetRotation(math::AngleAxis(80, {1, 0, 0}));
  b->transform().SetPosition({0, 3, 0});
  ExpectBoundsHoldThePose(r);
  // A camera looking at where the bent end now is sees the renderer; one looking at where the
  // unbent mesh was, and away from the bones, does not.
  Camera* cam = MakeCamera({0, 3, -0.01f}, {0, 6, 0});
  cam->fieldOfView = 20;
  StepFrame();
  EXPECT_TRUE(r->isVisible());
  cam->transform()->SetPosition({20, 1, 0});
  cam->transform()->LookAt({40, 1, 0});
  StepFrame();
  StepFrame();
  EXPECT_FALSE(r->isVisible());
}

// The skin matrices are kept between calls: each thing they come from must still refresh them.
TEST_F(SkinnedMeshRendererTest, KeptSkinMatricesFollowEveryChangeOfWhatTheyComeFrom) {
  auto* r = Make({{0, 0, 1.5f}, {0, 0, -1.5f}}, {{0, 1}, {1, 0}});
  auto expectSkin = [&](const char* after) {
    const Mesh& m = *r->sharedMesh();
    const std::vector<Matrix4>& skin = r->ComputeSkinMatrices();
    ASSERT_EQ(skin.size(), m.bindposes.size()) << after;
    for (size_t k = 0; k < skin.size(); ++k) {
      SceneObject* bone = r->bones[k].Get();
      Matrix4 want = bone ? bone->transform().localToWorldMatrix() * m.bindposes[k] : owner->transform().localToWorldMatrix();
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(glm::length(skin[k][c] - want[c]), 0, 1e-5f) << after << ": bone " << k << " column " << c;
    }
  };
  expectSkin("binding");
  b->transform().SetRotation(math::AngleAxis(40, {0, 1, 0}));
  expectSkin("a bone turned");
  SceneObject* parent = runtime().CreateObject("Parent");
  a->transform().SetParent(&parent->transform());
  parent->transform().SetPosition({0, 2, 0});
  expectSkin("a bone's parent moved");
  std::swap(r->bones[0], r->bones[1]);
  expectSkin("bones swapped");
  r->sharedMesh()->bindposes[1] = glm::translate(Matrix4(1.0f), Vector3(0, 0, 3));
  r->sharedMesh()->MarkChanged();
  expectSkin("a bind pose edited");
  owner->transform().SetPosition({4, 0, 0});
  runtime().DestroyImmediate(a);
  expectSkin("a bone destroyed, the renderer moved");
  // The bounds come from the same matrices.
  ExpectBoundsHoldThePose(r);
}

}  // namespace
