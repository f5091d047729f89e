// Preparing a mesh for bending: transforms, extent along x and triangle order under mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "game/track/SourceMesh.h"
#include "tests/game/track/TrackTestSupport.h"

using engine::Vector3;

namespace {

// Builds prepared copies of small meshes and compares them with values worked out by hand. The
// cases cover how scale signs affect triangle winding, the order in which rotation, scale and
// translation act on positions and normals, and which inputs the constructor refuses. The extent
// along x is checked as well, because bending uses it as the source's length.
TEST(SourceMesh, MirroringAnOddNumberOfAxesReversesTheTriangles) {
  auto mesh = tracktest::StripMesh(2, 3);
  // Reversing the whole index list flips each triangle and also their order: 0 1 2 3 4 5 becomes 5
  // 4 3 2 1 0.
  std::vector<int> reversed(mesh->triangles.rbegin(), mesh->triangles.rend());
  struct Case {
    Vector3 scale;
    // True for one or three negative factors; a factor of 0 does not count as negative.
    bool reverse;
  } cases[] = {
      {{1, 1, 1}, false},   {{-1, 1, 1}, true},  {{1, -2, 1}, true},   {{1, 1, -1}, true},
      {{-1, -1, 1}, false}, {{1, -1, -3}, false}, {{-1, -1, -1}, true}, {{0, 1, 1}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.scale.x << " " << k.scale.y << " " << k.scale.z);
    SourceMesh source(mesh, {0, 0, 0}, {1, 0, 0, 0}, k.scale);
    EXPECT_EQ(source.triangles(), k.reverse ? reversed : mesh->triangles);
  }
}

TEST(SourceMesh, TurnsThenScalesThenMoves) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices = {{1, 0, 0}, {3, 1, 0}};
  mesh->normals = {{1, 0, 0}, {0, 1, 0}};
  mesh->uv[0] = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  // A quarter turn about y takes x to -z; then z is doubled; then everything moves by (5, 0, 1).
  SourceMesh source(mesh, {5, 0, 1}, engine::math::Euler({0, 90, 0}), {1, 1, 2});
  ASSERT_EQ(source.vertices().size(), 2u);
  // Traced: (1, 0, 0) turns to (0, 0, -1), scales to (0, 0, -2) and moves to (5, 0, -1). Scaling
  // before turning would leave z at 0.
  const MeshVertex& v = source.vertices()[0];
  EXPECT_NEAR(v.position.x, 5, 1e-5f);
  EXPECT_NEAR(v.position.z, -1, 1e-5f);
  EXPECT_NEAR(v.normal.z, -2, 1e-5f);  // turned and scaled, never moved
  EXPECT_EQ(v.uv, engine::Vector2(0.1f, 0.2f));
  EXPECT_NEAR(source.vertices()[1].position.z, -5, 1e-5f);
  EXPECT_NEAR(source.MinX(), 5, 1e-5f);
  EXPECT_NEAR(source.Length(), 0, 1e-5f);  // both now share x

  SourceMesh plain(mesh, {-2, 0, 0});
  EXPECT_EQ(plain.MinX(), -1.0f);
  EXPECT_EQ(plain.Length(), 2.0f);
}

TEST(SourceMesh, RejectsMissingMeshAndBadIndices) {
  EXPECT_THROW(SourceMesh(nullptr), std::invalid_argument);
  auto bad = tracktest::StripMesh(1, 1);
  // Index 99 lies far past the strip's 4 vertices.
  bad->triangles.push_back(99);
  try {
    SourceMesh s(bad);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("'strip'"), std::string::npos) << e.what();
  }
  SourceMesh empty(std::make_shared<engine::Mesh>());
  EXPECT_TRUE(empty.vertices().empty());
  EXPECT_EQ(empty.Length(), 0.0f);
}

}  // namespace
