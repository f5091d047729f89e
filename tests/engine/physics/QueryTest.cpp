// Ray casts and overlaps: hits on meshes with their texture coordinates, layer masks, trigger
// rules, single-collider casts, and mesh colliders that change.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

// Builds small scenes through the fixture's runtime, fires rays or overlap spheres at them, and
// compares the answers with numbers worked out by hand from positions, sizes and scales. Quad and
// Cube supply the meshes, and the fixture's box and sphere helpers supply the rest. Several tests
// edit a transform, a mesh or a flag and query again with no step in between, so a shape left over
// from before the edit would show up as a wrong hit. Frames are stepped where a body has to fall,
// land or have been simulated once.
class QueryTest : public PhysicsFixture {};

// A 2 x 2 quad in the local xz plane facing up, uv (0,0) at (-1,-1) to (1,1) at (1,1).
std::shared_ptr<Mesh> Quad() {
  auto m = std::make_shared<Mesh>();
  m->SetName("quad");
  m->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  m->uv[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Both triangles share the diagonal from (-1,-1) to (1,1): triangle 0 is the side where x > z,
  // triangle 1 the side where z > x. The order 0, 2, 1 makes the cross product of the edges point
  // to +y, which is the normal the ray test expects.
  m->triangles = {0, 2, 1, 0, 3, 2};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Cube(float half) {
  auto m = std::make_shared<Mesh>();
  m->SetName("cube");
  // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 (binary 101) is
  // (half, -half, half). The triangle list below depends on this numbering.
  for (int i = 0; i < 8; ++i) m->vertices.push_back(Vector3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
  // Two triangles for each face, wound so that their normals point outwards: 0, 2, 1 faces -z and
  // 2, 6, 3 faces +y.
  m->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  m->RecalculateBounds();
  return m;
}

TEST_F(QueryTest, RayHitOnAQuadGivesTheInterpolatedTextureCoordinate) {
  SceneObject* floor = runtime().CreateObject("painted");
  floor->transform().SetPosition(Vector3(10, 1, 0));
  floor->transform().SetLocalScale(Vector3(2, 1, 3));
  auto* mc = floor->AddComponent<MeshCollider>();
  mc->SetSharedMesh(Quad());

  // uv is (local + 1) / 2 on both axes, so (0.5, -0.5) gives (0.75, 0.25); x > z there, hence
  // triangle 0. The points lie off the diagonal, so the expected index is never a tie.
  struct Case {
    Vector2 local;  // point on the quad, mesh space (x, z)
    Vector2 uv;
    int triangle;
  } cases[] = {
      {{0.5f, -0.5f}, {0.75f, 0.25f}, 0},
      {{-0.9f, 0.8f}, {0.05f, 0.9f}, 1},
      {{-0.5f, -0.9f}, {0.25f, 0.05f}, 0},
      {{0.98f, 0.99f}, {0.99f, 0.995f}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.local.x << "," << c.local.y);
    // Takes the mesh point to world space with the floor's scale and position; local.y holds the
    // mesh z. For (0.5, -0.5) the ray starts at (11, 5, -1.5). The floor lies at y = 1, hence the
    // distance of 4 below.
    Vector3 above(10 + 2 * c.local.x, 5, 3 * c.local.y);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(above, Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.triangleIndex, c.triangle);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    // The same against the collider alone.
    RaycastHit own;
    ASSERT_TRUE(mc->Raycast(Ray(above, Vector3(0, -1, 0)), own, 10));
    EXPECT_EQ(own.triangleIndex, c.triangle);
    EXPECT_NEAR(own.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(own.textureCoord.y, c.uv.y, 1e-4f);
  }
  RaycastHit miss;
  EXPECT_FALSE(mc->Raycast(Ray(Vector3(10, 5, 0), Vector3(0, -1, 0)), miss, 3.9f));  // too short
  // The scaled quad spans x from 8 to 12, so a ray at x = 20 passes beside it.
  EXPECT_FALSE(Physics::Raycast(Vector3(20, 5, 0), Vector3(0, -1, 0), miss));
}

TEST_F(QueryTest, LayerMaskAndTriggerRuleChooseWhatARaySees) {
  SceneObject* trigger = StaticBox("trigger", Vector3(2, 0, 0), Vector3(1));
  trigger->GetComponent<BoxCollider>()->SetTrigger(true);
  SceneObject* nine = StaticBox("nine", Vector3(4, 0, 0), Vector3(1));
  nine->SetLayer(9);
  StaticBox("plain", Vector3(6, 0, 0), Vector3(1));
  // The nearest box of all, with its face at x = 0.9, so any query that lets its layer through
  // must report it first.
  SceneObject* hidden = StaticBox("hidden", Vector3(1, 0, 0), Vector3(0.2f));
  hidden->SetLayer(2);  // "Ignore Raycast"

  // Near faces along the ray are hidden 0.9, trigger 1.5, nine 3.5 and plain 5.5. The first row
  // expects "trigger" although "hidden" is closer, which holds only if the default mask leaves
  // layer 2 out.
  struct Case {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    const char* first;
    size_t all;
  } cases[] = {
      {"everything", Physics::DefaultRaycastLayers(), QueryTriggerInteraction::Collide, "trigger", 3},
      {"no triggers", Physics::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore, "nine", 2},
      {"not layer 9", Physics::DefaultRaycastLayers() & ~(1 << 9), QueryTriggerInteraction::Ignore, "plain", 1},
      {"all layers", Physics::kAllLayers, QueryTriggerInteraction::Ignore, "hidden", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // An assertion, since the next line dereferences hit.collider.
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit, 100, c.mask, c.triggers));
    EXPECT_EQ(hit.collider->gameObject()->name(), c.first);
    std::vector<RaycastHit> all = Physics::RaycastAll(Vector3(0), Vector3(1, 0, 0), 100, c.mask, c.triggers);
    ASSERT_EQ(all.size(), c.all);
    // Strictly growing distances: RaycastAll has to return its hits nearest first.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), trigger);  // triggers count by default...
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), nine);  // ...unless switched off
  // The ray ends 0.1 short of the face of "nine" at 3.5, and the trigger in front of it no longer
  // counts.
  EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit, 3.4f));
}

TEST_F(QueryTest, OverlapSphereFindsWhatTouchesIt) {
  StaticBox("near", Vector3(1.2f, 0, 0), Vector3(1));  // face at 0.7
  StaticBox("far", Vector3(3, 0, 0), Vector3(1));
  SceneObject* zone = StaticBox("zone", Vector3(-1, 0, 0), Vector3(1));
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  RigidBody* ball = SphereBody("ball", Vector3(0, 1, 0), 0.5f);  // bottom at 0.5
  ball->gameObject()->SetLayer(5);

  // Sorted by name, so the comparisons don't depend on the order in which the overlap returns its
  // colliders.
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  // Within 0.8 of the origin are the ball (0.5), the zone (0.5) and "near" (0.7); "far" begins at
  // 2.5.
  EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.8f)), (V{"ball", "near", "zone"}));
  EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.8f, Physics::kAllLayers, QueryTriggerInteraction::Ignore)),
            (V{"ball", "near"}));
  EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.8f, ~(1 << 5))), (V{"near", "zone"}));
  // A radius of 0.4 stops short of the closest surfaces, at 0.5.
  EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.4f)), V{});
}

TEST_F(QueryTest, QueriesSeeBodiesWhereTheirTransformsAreNow) {
  RigidBody* rb = SphereBody("ball", Vector3(0, 0, 0), 0.5f);
  // Without gravity the step leaves the ball at y = 0, so its top is exactly 0.5 when the ray
  // arrives.
  rb->SetUseGravity(false);
  StepFrame();
  rb->transform()->SetPosition(Vector3(0, 0, 10));  // moved by code, no step since
  RaycastHit hit;
  // Aimed at z = 10 only: a query using the pose of the last step, at z = 0, would miss the ball.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 10), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
  // A sphere has no triangles, so the index is -1.
  EXPECT_EQ(hit.triangleIndex, -1);
}

TEST_F(QueryTest, CollidersTakeTheLossyScaleOfTheirObject) {
  SceneObject* parent = runtime().CreateObject("parent");
  parent->transform().SetLocalScale(Vector3(2, 3, 2));
  SceneObject* child = runtime().CreateObject("child", &parent->transform());
  child->transform().SetLocalPosition(Vector3(0, 1, 0));  // world y = 3
  auto* sphere = child->AddComponent<SphereCollider>();
  sphere->SetRadius(0.5f);
  RaycastHit hit;
  // The largest scale component wins for a sphere: radius 1.5.
  ASSERT_TRUE(sphere->Raycast(Ray(Vector3(10, 3, 0), Vector3(-1, 0, 0)), hit, 100));
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
  // With the parent back at 1 the child sits at y = 1 with radius 0.5. No step runs before the
  // ray, so the query itself has to notice the new scale.
  parent->transform().SetLocalScale(Vector3(1));
  ASSERT_TRUE(Physics::Raycast(Vector3(10, 1, 0), Vector3(-1, 0, 0), hit));
  EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f);
}

TEST_F(QueryTest, MeshColliderRebuildsWhenItsMeshOrConvexFlagChanges) {
  SceneObject* o = runtime().CreateObject("block");
  auto* mc = o->AddComponent<MeshCollider>();
  auto cube = Cube(1);
  mc->SetSharedMesh(cube);
  RaycastHit hit;
  // z = 0.3 keeps the ray off the diagonal x + z = 0 shared by the two top triangles.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0.3f), Vector3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  mc->SetConvex(true);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0.3f), Vector3(0, -1, 0), hit));
  // The index tells the two shapes apart: the triangle mesh gave 0 or more, the convex hull gives
  // -1.
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);  // hulls keep a thin skin
  for (Vector3& v : cube->vertices) v *= 2.0f;
  // The loop writes straight into the vertex array, so the mesh has to be told that its contents
  // changed.
  cube->MarkChanged();
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0.3f), Vector3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 0.02f);
  // A body dropped on the edited block lands on its new top.
  RigidBody* box = BoxBody("box", Vector3(0, 4, 0));
  StepFrames(80);
  // New top at 2 plus half the box; landing on the old top would leave it at 1.5.
  EXPECT_NEAR(box->position().y, 2.5f, 0.05f);
}

// Colliders of one mesh (a road and the hidden copy a painter casts its rays at) share its
// triangles: each still answers for itself, at its own scale, and outlives the others.
TEST_F(QueryTest, CollidersOfOneMeshEachAnswerForThemselvesAndOutliveEachOther) {
  auto quad = Quad();
  auto collider = [&](const char* name, const Vector3& at, float scale) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(at);
    o->transform().SetLocalScale(Vector3(scale));
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetSharedMesh(quad);
    return mc;
  };
  MeshCollider* a = collider("a", Vector3(0), 1);
  MeshCollider* b = collider("b", Vector3(10, 0, 0), 2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 5, -0.5f), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, a);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
  // At scale 2 around x = 10 this is local (0.5, -0.5), the same mesh point as in the ray at a, so
  // u is 0.75 again.
  ASSERT_TRUE(Physics::Raycast(Vector3(11, 5, -1), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, b);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f) << "b is twice the size";
  // The box covers x from 11.25 to 11.75, over b alone and clear of the later rays at x = 11 and
  // 13.5.
  RigidBody* box = BoxBody("box", Vector3(11.5f, 2, 0), Vector3(0.5f));
  auto* log = box->gameObject()->AddComponent<ContactLog>();
  StepFrames(60);
  EXPECT_NEAR(box->position().y, 0.25f, 0.05f);
  EXPECT_EQ(log->lastEnter.collider, b) << "the contact names the collider it is with";

  runtime().DestroyImmediate(a->gameObject());
  ASSERT_TRUE(Physics::Raycast(Vector3(11, 5, -1), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, b) << "b keeps the triangles when a goes";

  // An edited mesh is new triangles for every collider of it, old and new.
  for (Vector3& v : quad->vertices) v *= 2.0f;
  quad->MarkChanged();
  MeshCollider* c = collider("c", Vector3(-10, 0, 0), 1);
  // The doubled quad reaches 4 either side of b, up to x = 14, where it used to end at 12. For c
  // it now reaches -8 instead of -9, so -8.5 hits and -7.5 misses.
  ASSERT_TRUE(Physics::Raycast(Vector3(13.5f, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, b);
  ASSERT_TRUE(Physics::Raycast(Vector3(-8.5f, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, c);
  EXPECT_FALSE(Physics::Raycast(Vector3(-7.5f, 5, 0), Vector3(0, -1, 0), hit));
}

TEST_F(QueryTest, BadMeshesAreReportedAndCollideWithNothing) {
  auto broken = std::make_shared<Mesh>();
  broken->SetName("broken");
  broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Index 7 is past the three vertices, so the only triangle is dropped and nothing is left to
  // hit.
  broken->triangles = {0, 1, 7};
  SceneObject* o = runtime().CreateObject("ground");
  o->AddComponent<MeshCollider>()->SetSharedMesh(broken);
  RaycastHit hit;
  // The point (0.2, 0.2) lies inside the triangle of the three valid vertices, so the miss comes
  // from the dropped triangle and not from the aim.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.2f, 1, 0.2f), Vector3(0, -1, 0), hit));
  EXPECT_TRUE(Logged("MeshCollider on 'ground': mesh 'broken' has 1 triangles with vertex indices out of range; they are left out"));
}

}  // namespace
}  // namespace physicstest
