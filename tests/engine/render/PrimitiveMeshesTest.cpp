// Every procedural mesh: consistent arrays, unit normals on the outside, fronts that agree with
// the normals (the renderer culls by winding), texture coordinates in 0..1, and the size and
// enclosed volume of the shape it stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/PrimitiveMeshes.h"

using namespace engine;

namespace {

// One parameterised test runs over a table of shapes, each with a function that builds the mesh
// and the size and volume it should have. Array lengths and indices are asserted first, because
// the later loops index with them unchecked. Winding is then compared with the normals triangle by
// triangle, and for closed shapes again as a whole through the signed volume. Two separate tests
// pin down what the table leaves open: which way the flat shapes face, and how tube rings are laid
// out.
constexpr float kPi = 3.14159265f;

struct Case {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  Vector3 size;
  float volume;  // < 0: open surface, not checked
};

// Signed volume by the divergence theorem: positive only if every front faces out.
float Volume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const Vector3& a = m.vertices[static_cast<size_t>(m.triangles[i])];
    const Vector3& b = m.vertices[static_cast<size_t>(m.triangles[i + 1])];
    const Vector3& c = m.vertices[static_cast<size_t>(m.triangles[i + 2])];
    // Each term is the signed volume of the tetrahedron between the origin and one triangle:
    // corners (1,0,0), (0,1,0), (0,0,1) give 1/6. Parts outside the shape cancel, so the origin
    // need not lie inside. The sum is kept in double to limit rounding over many small terms.
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

class PrimitiveMeshesTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrimitiveMeshesTest, IsWellFormedAndHasItsShape) {
  const Case& c = GetParam();
  auto m = c.make();
  ASSERT_GT(m->vertexCount(), 0);
  ASSERT_EQ(m->normals.size(), m->vertices.size());
  ASSERT_EQ(m->uv[0].size(), m->vertices.size());
  ASSERT_EQ(m->triangles.size() % 3, 0u);
  for (int t : m->triangles) ASSERT_TRUE(t >= 0 && t < m->vertexCount());
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-4f);
    EXPECT_TRUE(m->uv[0][i].x >= -1e-6f && m->uv[0][i].x <= 1 + 1e-6f && m->uv[0][i].y >= -1e-6f && m->uv[0][i].y <= 1 + 1e-6f);
  }
  int faced = 0;
  for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
    size_t a = static_cast<size_t>(m->triangles[i]), b = static_cast<size_t>(m->triangles[i + 1]), d = static_cast<size_t>(m->triangles[i + 2]);
    Vector3 n = glm::cross(m->vertices[b] - m->vertices[a], m->vertices[d] - m->vertices[a]);
    // A triangle with no area, such as one squeezed into a sphere's pole, has no direction to
    // check.
    if (glm::length(n) < 1e-9f) continue;
    // The three vertex normals are summed because on a smooth surface none of them need match the
    // flat face exactly.
    EXPECT_GT(glm::dot(n, m->normals[a] + m->normals[b] + m->normals[d]), 0) << c.name << " triangle " << i / 3 << " faces in";
    ++faced;
  }
  // Fails if every triangle was skipped as degenerate, which would otherwise pass unnoticed.
  EXPECT_GT(faced, 0);
  Vector3 size = m->bounds().size();
  EXPECT_NEAR(size.x, c.size.x, 1e-3f);
  EXPECT_NEAR(size.y, c.size.y, 1e-3f);
  EXPECT_NEAR(size.z, c.size.z, 1e-3f);
  if (c.volume > 0) {
    // Flat facets cut inside the curve, so round shapes come out a little small: 48 sides lose
    // about 0.3 % of a cylinder. The 3 % margin allows for that.
    EXPECT_NEAR(Volume(*m), c.volume, c.volume * 0.03f) << c.name;
  }
}

// The capsule's height of 2 includes its caps, so its volume is a cylinder 1 long plus one full
// sphere, about 0.785 + 0.524 = 1.309.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshesTest,
    ::testing::Values(
        Case{"box", [] { return PrimitiveMeshes::Box({1, 2, 3}); }, {1, 2, 3}, 6.0f},
        Case{"sphere", [] { return PrimitiveMeshes::Sphere(0.5f, 32, 24); }, {1, 1, 1}, 4.0f / 3.0f * kPi * 0.125f},
        Case{"capsule", [] { return PrimitiveMeshes::Capsule(0.5f, 2, 32, 12); }, {1, 2, 1},
             kPi * 0.25f * 1.0f + 4.0f / 3.0f * kPi * 0.125f},
        Case{"cylinder", [] { return PrimitiveMeshes::Cylinder(0.5f, 2, 48); }, {1, 2, 1}, kPi * 0.25f * 2},
        Case{"quad", [] { return PrimitiveMeshes::Quad(2, 1); }, {2, 1, 0}, -1},
        Case{"plane", [] { return PrimitiveMeshes::Plane(10, 6, 5); }, {10, 0, 6}, -1},
        Case{"open tube", [] { return PrimitiveMeshes::TubeSection(0.4f, 1.5f, 5, 16); }, {0.8f, 0.8f, 1.5f}, -1},
        Case{"closed tube", [] { return PrimitiveMeshes::TubeSection(0.5f, 2, 3, 64, true); }, {1, 1, 2}, kPi * 0.25f * 2}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "open tube"
      // becomes "open_tube".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(PrimitiveMeshesFacing, QuadFacesMinusZAndPlaneFacesUp) {
  auto quad = PrimitiveMeshes::Quad();
  for (const Vector3& n : quad->normals) EXPECT_EQ(n, Vector3(0, 0, -1));
  auto plane = PrimitiveMeshes::Plane();
  for (const Vector3& n : plane->normals) EXPECT_EQ(n, Vector3(0, 1, 0));
}

TEST(PrimitiveMeshesFacing, TubeSectionHasRingsAlongZ) {
  const int rings = 6, segments = 12;
  auto tube = PrimitiveMeshes::TubeSection(0.3f, 1.2f, rings, segments);
  // Each ring has one vertex more than its segments, repeating the first position to close the
  // seam: 6 * 13 = 78.
  ASSERT_EQ(tube->vertexCount(), rings * (segments + 1));
  EXPECT_TRUE(tube->boneWeights.empty());
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const Vector3& v = tube->vertices[static_cast<size_t>(r * (segments + 1) + s)];
      // Six rings leave five gaps of 0.24, running from -0.6 to 0.6, so the tube is centred on the
      // origin.
      EXPECT_NEAR(v.z, -0.6f + 1.2f * static_cast<float>(r) / (rings - 1), 1e-5f);
      EXPECT_NEAR(std::hypot(v.x, v.y), 0.3f, 1e-5f);
    }
}

}  // namespace
