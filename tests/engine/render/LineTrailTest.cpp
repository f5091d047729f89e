// Trail and line renderers: the points they keep and the ribbons they build.
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// The tests build a one-object scene, give its renderer points directly or by moving the object,
// and look at the result. The line test calls CollectDraws by hand and checks the returned mesh,
// so it needs no frame or camera object. The trail test steps the fixture's frames instead,
// because points are recorded and dropped as time passes. Its phases share one trail, so each
// relies on the state the one before it left.
class LineTrailTest : public rendertest::RenderFixture {};

TEST_F(LineTrailTest, LineRibbonHasItsWidthAndAlignment) {
  SceneObject* o = runtime().CreateObject("Line");
  auto* line = o->AddComponent<LineRenderer>();
  line->SetSharedMaterial(std::make_shared<Material>("Particle"));
  line->SetPositionCount(3);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {2, 0, 0});
  line->SetPosition(2, {2, 0, 2});
  line->widthMultiplier = 0.5f;
  // Turned to look straight down with TransformZ alignment, the ribbon lies flat and faces up.
  o->transform().SetRotation(math::LookRotation({0, -1, 0}, {0, 0, 1}));
  line->alignment = LineAlignment::TransformZ;
  RenderContext ctx;
  ctx.cameraPosition = {0, 10, 0};
  std::vector<DrawItem> items;
  line->CollectDraws(ctx, items);
  ASSERT_EQ(items.size(), 1u);
  const Mesh& m = *items[0].mesh;
  // Each of the three points gives two vertices, one per edge, and each of the two segments gives
  // two triangles.
  ASSERT_EQ(m.vertexCount(), 6);
  ASSERT_EQ(m.triangleCount(), 4);
  for (const Vector3& v : m.vertices) EXPECT_NEAR(v.y, 0, 1e-5f);
  // Vertices 0 and 1 are the two edges at the first point, so their distance is the full width.
  EXPECT_NEAR(glm::length(m.vertices[0] - m.vertices[1]), 0.5f, 1e-5f);
  for (int t = 0; t < m.triangleCount(); ++t) {
    const Vector3& a = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(t * 3)])];
    const Vector3& b = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(t * 3 + 1)])];
    const Vector3& c = m.vertices[static_cast<size_t>(m.triangles[static_cast<size_t>(t * 3 + 2)])];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "front up, towards a camera above";
  }
  line->SetPositionCount(1);
  // Emptied so that the check below sees only what this call adds.
  items.clear();
  line->CollectDraws(ctx, items);
  EXPECT_TRUE(items.empty()) << "one point is no line";
}

TEST_F(LineTrailTest, TrailRecordsMovementAndForgetsOldPoints) {
  MakeCamera({0, 5, -10}, {0, 0, 0});
  SceneObject* o = runtime().CreateObject("Mover");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->SetSharedMaterial(std::make_shared<Material>("Particle"));
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 20; ++i) {  // 1 m/s for a third of a second: 0.0167 m a frame
    o->transform().SetPosition({i / 60.0f, 0, 0});
    StepFrame();
  }
  // The last position is 19/60, about 0.317 m. Spacing of 0.1 m leaves room for points near 0,
  // 0.1, 0.2 and 0.3, and the bounds allow one fewer or one more.
  int moving = trail->positionCount();
  EXPECT_GE(moving, 3);
  EXPECT_LE(moving, 5) << "points no closer than minVertexDistance";
  for (int i = 1; i < moving; ++i)
    EXPECT_GE(glm::length(trail->GetPosition(i) - trail->GetPosition(i - 1)), 0.1f - 1e-5f);
  EXPECT_TRUE(trail->isVisible());
  trail->emitting = false;
  // 0.6 s outlasts the 0.5 s lifetime, so even the newest point expires.
  StepSeconds(0.6f);
  EXPECT_EQ(trail->positionCount(), 0) << "points older than `time` fall off";
  EXPECT_FALSE(trail->isVisible());
  trail->emitting = true;
  trail->SetEnabled(false);
  // A 5 m jump is far beyond minVertexDistance, so an enabled, emitting trail would have a reason
  // to record here.
  o->transform().SetPosition({5, 0, 0});
  StepFrames(3);
  EXPECT_EQ(trail->positionCount(), 0) << "a disabled trail records nothing";
}

}  // namespace
