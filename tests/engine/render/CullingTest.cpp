// What the culling keeps between frames and what it lets into the shadow pass: a mesh
// renderer's world box is kept until its transform or mesh changes, and only casters whose
// boxes reach the view's shadow volume (the view swept back towards the light) are drawn into
// the shadow map.
#include <gtest/gtest.h>

#include "engine/render/PrimitiveMeshes.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

class CullingTest : public rendertest::RenderFixture {};

void ExpectBox(const Bounds& got, const Vector3& center, const Vector3& extents, const char* after) {
  EXPECT_NEAR(glm::length(got.center - center), 0, 1e-5f) << after;
  EXPECT_NEAR(glm::length(got.extents - extents), 0, 1e-5f) << after;
}

TEST_F(CullingTest, MeshBoundsFollowTheTransformAndTheMesh) {
  SceneObject* o = MeshObject("Box", PrimitiveMeshes::Box({2, 2, 2}), Colored("Lit", Color::White()), {1, 0, 0});
  auto* r = o->GetComponent<MeshRenderer>();
  ExpectBox(r->bounds(), {1, 0, 0}, {1, 1, 1}, "placed");
  o->transform().SetPosition({5, 0, 0});
  ExpectBox(r->bounds(), {5, 0, 0}, {1, 1, 1}, "moved");
  SceneObject* parent = runtime().CreateObject("Parent");
  o->transform().SetParent(&parent->transform());
  parent->transform().SetLocalScale({2, 2, 2});
  ExpectBox(r->bounds(), {10, 0, 0}, {2, 2, 2}, "parent scaled");
  o->GetComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Box({4, 2, 2}));
  ExpectBox(r->bounds(), {10, 0, 0}, {4, 2, 2}, "mesh swapped");
  Mesh& edited = *o->GetComponent<MeshFilter>()->sharedMesh();
  for (Vector3& v : edited.vertices) v.y += 1;
  edited.RecalculateBounds();
  ExpectBox(r->bounds(), {10, 2, 0}, {4, 2, 2}, "vertices edited");
  runtime().DestroyImmediate(o->GetComponent<MeshFilter>());
  ExpectBox(r->bounds(), {10, 0, 0}, {0, 0, 0}, "filter gone");
  o->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Box({1, 1, 1}));
  ExpectBox(r->bounds(), {10, 0, 0}, {1, 1, 1}, "a new filter");
}

// The sun shines straight down on a camera looking along +z. A box in view casts; a box high
// above the view, out of the camera's sight, casts into it; a box behind the camera cannot.
TEST_F(CullingTest, ShadowPassTakesOnlyCastersThatCanShadowTheView) {
  Camera* cam = MakeCamera({0, 1, 0}, {0, 1, 10});
  cam->fieldOfView = 60;
  SceneObject* sun = runtime().CreateObject("Sun");
  sun->transform().SetRotation(math::LookRotation({0, -1, 0}, {0, 0, 1}));
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  auto lit = Colored("Lit", Color::White());
  MeshObject("InView", PrimitiveMeshes::Box(), lit, {0, 0.5f, 10});
  MeshObject("Overhead", PrimitiveMeshes::Box(), lit, {0, 30, 10});
  MeshObject("Behind", PrimitiveMeshes::Box(), lit, {0, 0.5f, -12});
  StepFrame();
  const FrameStats& st = renderer().lastFrameStats();
  EXPECT_EQ(st.shadowDrawCalls, 2) << "the box in view and the one above it";
  EXPECT_EQ(st.drawCalls - st.shadowDrawCalls - st.overlayDrawCalls, 1) << "only the box in view is seen";
}

}  // namespace
