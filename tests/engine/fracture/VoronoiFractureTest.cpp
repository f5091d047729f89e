// The Voronoi cut on plain meshes: cells fill the prop exactly, every fragment mesh is closed and
// faces out, outer faces keep the prop's surface, the centre bias crowds the cells, the same
// seed cuts the same cells, and bad meshes are refused with a reason.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fracture/VoronoiFracture.h"
#include "engine/render/PrimitiveMeshes.h"

using namespace engine;

namespace {

// Signed volume by the divergence theorem, about `origin`. Only a closed mesh gives the same
// value about every origin; only one whose faces point out gives a positive one.
double SignedVolume(const Mesh& m, const Vector3& origin = Vector3(0)) {
  // Each triangle forms a tetrahedron with the origin, of volume a · (b × c) / 6. For a unit box
  // about its middle, each of the 12 triangles gives 0.5 × 0.5 / 3 = 1/12, in all 1. The sum is
  // kept in double so that many small terms do not lose digits.
  double v = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    glm::dvec3 a(m.vertices[static_cast<size_t>(m.triangles[t])] - origin);
    glm::dvec3 b(m.vertices[static_cast<size_t>(m.triangles[t + 1])] - origin);
    glm::dvec3 c(m.vertices[static_cast<size_t>(m.triangles[t + 2])] - origin);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

// Changes the mesh it is given and returns that same mesh, so callers pass a clone. Normals are
// left as they were, which is enough for measuring volume and bounds but not for drawing.
std::shared_ptr<Mesh> Scaled(std::shared_ptr<Mesh> m, const Vector3& s) {
  for (Vector3& v : m->vertices) v *= s;
  m->RecalculateBounds();
  return m;
}

// An L of two boxes, 2 × 1 × 1 lying and 1 × 1 × 1 standing on its left end: volume 3.
std::shared_ptr<Mesh> LShape() {
  // The two boxes are simply appended, each with its own full set of faces; where they touch, at y
  // = 1, neither face is removed.
  auto m = std::make_shared<Mesh>();
  auto add = [&](const Vector3& size, const Vector3& offset) {
    auto box = PrimitiveMeshes::Box(size);
    // Taken before the box's vertices go in. Its triangle indices count from 0, so they are
    // shifted by the number of vertices already there.
    int base = m->vertexCount();
    for (size_t i = 0; i < box->vertices.size(); ++i) {
      m->vertices.push_back(box->vertices[i] + offset);
      m->normals.push_back(box->normals[i]);
      m->uv[0].push_back(box->uv[0][i]);
    }
    for (int i : box->triangles) m->triangles.push_back(base + i);
  };
  // Spans x from -1 to 1 and y from 0 to 1; the next box spans x from -1 to 0 and y from 1 to 2.
  // That leaves the corner with x > 0 and y > 1 empty, which the test on this shape relies on.
  add({2, 1, 1}, {0, 0.5f, 0});
  add({1, 1, 1}, {-0.5f, 1.5f, 0});
  m->RecalculateBounds();
  return m;
}

// One convex prop to cut. The mesh is made by a plain function pointer, so the lambdas in the list
// below may not capture anything. The scale is handed to the cut separately and not applied to the
// mesh.
struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> (*make)();
  Vector3 scale;
  int cells;
};

class CutShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CutShapes, CellsFillTheConvexPropWithClosedOutwardFragments) {
  const ShapeCase& c = GetParam();
  auto mesh = c.make();
  // The cut gets the unscaled mesh and the scale, so the expected volume is measured on a scaled
  // clone. For the scaled unit box that is 3 × 0.5 × 2 = 3.
  double propVolume = SignedVolume(*Scaled(mesh->Clone(), c.scale));
  VoronoiSettings s;
  s.cellCount = c.cells;
  auto r = VoronoiFracture::Cut(*mesh, c.scale, Vector3(0), s, 7);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.convex);
  // A convex prop must yield every cell asked for; none may be lost as empty.
  ASSERT_EQ(static_cast<int>(r.cells.size()), c.cells);

  Bounds propBounds = Scaled(mesh->Clone(), c.scale)->bounds();
  double total = 0;
  for (const FractureCell& cell : r.cells) {
    const Mesh& m = *cell.mesh;
    // A closed solid needs at least four triangles, as a tetrahedron has.
    ASSERT_GT(m.triangleCount(), 3);
    // This and the next check come before the loop that indexes normals and uv by vertex number.
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    ASSERT_EQ(m.uv[0].size(), m.vertices.size());
    double v = SignedVolume(m);
    // The reported volume must match the mesh. The tolerance is a share of the whole prop, so it
    // suits small and large props alike.
    EXPECT_NEAR(v, cell.volume, 1e-4 * propVolume);
    EXPECT_NEAR(SignedVolume(m, Vector3(3, -2, 5)), v, 1e-4 * propVolume) << "fragment mesh is not closed";
    EXPECT_GT(v, 0) << "fragment faces point inwards";
    total += v;
    for (size_t i = 0; i < m.vertices.size(); ++i) {
      // Fragment vertices are relative to their cell's position; adding it brings them back into
      // the space of the scaled prop.
      Vector3 p = m.vertices[i] + cell.position;
      for (int a = 0; a < 3; ++a) {
        EXPECT_GE(p[a], propBounds.min()[a] - 1e-4f);
        EXPECT_LE(p[a], propBounds.max()[a] + 1e-4f);
      }
      EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-3f);
      EXPECT_GE(m.uv[0][i].x, -1e-3f);
      EXPECT_LE(m.uv[0][i].x, 1 + 1e-3f);
    }
  }
  EXPECT_NEAR(total, propVolume, 1e-4 * propVolume);
}

// Only the scaled box has a scale other than 1, and the one-cell box checks that a single cell
// gives back the whole prop. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Props, CutShapes,
    ::testing::Values(ShapeCase{"wall", [] { return PrimitiveMeshes::Box({4, 2, 0.4f}); }, {1, 1, 1}, 30},
                      ShapeCase{"scaledBox", [] { return PrimitiveMeshes::Box(); }, {3, 0.5f, 2}, 12},
                      ShapeCase{"barrel", [] { return PrimitiveMeshes::Cylinder(0.5f, 1.2f, 16); }, {1, 1, 1}, 20},
                      ShapeCase{"ball", [] { return PrimitiveMeshes::Sphere(0.5f, 16, 10); }, {1, 1, 1}, 8},
                      ShapeCase{"oneCell", [] { return PrimitiveMeshes::Box({1, 2, 1}); }, {1, 1, 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoronoiFracture, OuterFacesKeepThePropSurfaceAndInnerFacesAreFlatCuts) {
  auto ball = PrimitiveMeshes::Sphere(0.5f, 24, 16);
  VoronoiSettings s;
  s.cellCount = 10;
  auto r = VoronoiFracture::Cut(*ball, Vector3(1), Vector3(0), s, 3);
  ASSERT_TRUE(r.error.empty()) << r.error;
  int outer = 0, inner = 0;
  for (const FractureCell& cell : r.cells) {
    const Mesh& m = *cell.mesh;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      size_t ia = static_cast<size_t>(m.triangles[t]);
      Vector3 a = m.vertices[ia] + cell.position;
      Vector3 b = m.vertices[static_cast<size_t>(m.triangles[t + 1])] + cell.position;
      Vector3 c = m.vertices[static_cast<size_t>(m.triangles[t + 2])] + cell.position;
      Vector3 mid = (a + b + c) / 3.0f;
      // The normal by winding order, independent of the normals stored in the mesh.
      Vector3 flat = glm::normalize(glm::cross(b - a, c - a));
      // Skin triangles have their middle close to the radius of 0.5 and face outwards within about
      // 14° (cosine 0.97). Triangles with the middle well inside, under 0.4, are cuts. What lies
      // between is ambiguous and left out of both counts.
      if (glm::length(mid) > 0.48f && glm::dot(flat, glm::normalize(mid)) > 0.97f) {
        // On the ball's skin: the smooth normal of the ball there, not the facet's.
        ++outer;
        EXPECT_GT(glm::dot(m.normals[ia], glm::normalize(a)), 0.99f);
      } else if (glm::length(mid) < 0.4f) {
        ++inner;
        EXPECT_GT(glm::dot(m.normals[ia], flat), 0.999f);
      }
    }
  }
  // Without these two counts the loop could pass by never finding a triangle of one kind.
  EXPECT_GT(outer, 0);
  EXPECT_GT(inner, 0);
}

TEST(VoronoiFracture, TheSameSeedCutsTheSameCellsAndAnotherSeedOthers) {
  auto wall = PrimitiveMeshes::Box({4, 2, 0.4f});
  VoronoiSettings s;
  s.cellCount = 30;
  s.centerBias = 0.3f;
  auto cut = [&](uint32_t seed) { return VoronoiFracture::Cut(*wall, Vector3(1), Vector3(1, 0, 0), s, seed); };
  auto a = cut(11), b = cut(11), c = cut(12);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (size_t i = 0; i < a.cells.size(); ++i) {
    // Exact equality, with no tolerance: the same seed must repeat the cut bit for bit, also with
    // the centre bias at work.
    EXPECT_EQ(a.cells[i].position, b.cells[i].position);
    EXPECT_EQ(a.cells[i].mesh->vertices, b.cells[i].mesh->vertices);
    EXPECT_EQ(a.cells[i].mesh->triangles, b.cells[i].mesh->triangles);
  }
  ASSERT_FALSE(c.cells.empty());
  EXPECT_NE(a.cells[0].position, c.cells[0].position);
}

TEST(VoronoiFracture, CentreBiasMakesCellsSmallNearTheCentre) {
  auto wall = PrimitiveMeshes::Box({6, 2, 0.4f});
  // The wall runs from x = -3 to 3, so this lies half a metre from its left end and not at the
  // middle, where cells might crowd for other reasons.
  const Vector3 centre(-2.5f, 0, 0);
  auto volumeNearCentre = [&](float bias) {
    VoronoiSettings s;
    s.cellCount = 40;
    s.centerBias = bias;
    double sum = 0;
    int n = 0;
    // Over several seeds, the mean volume of the cells whose centre is within 1 m of the centre.
    for (uint32_t seed = 1; seed <= 5; ++seed)
      for (const FractureCell& c : VoronoiFracture::Cut(*wall, Vector3(1), centre, s, seed).cells)
        if (glm::length(c.position - centre) < 1.0f) {
          sum += c.volume;
          ++n;
        }
    // With no cell near the centre there is no mean. The huge value then makes the comparison fail
    // if it comes from the biased cut.
    return n ? sum / n : 1e9;
  };
  // The bias must shrink the cells near the centre to under 60% of the mean volume they have
  // without it.
  EXPECT_LT(volumeNearCentre(0.9f), volumeNearCentre(0.0f) * 0.6);
}

TEST(VoronoiFracture, APropThatIsNotConvexKeepsItsCellsInsideItsShape) {
  auto l = LShape();
  VoronoiSettings s;
  s.cellCount = 24;
  auto r = VoronoiFracture::Cut(*l, Vector3(1), Vector3(0), s, 5);
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.convex);
  ASSERT_FALSE(r.cells.empty());
  double total = 0;
  for (const FractureCell& c : r.cells) {
    // Nothing grows in the empty corner above the right half.
    EXPECT_FALSE(c.position.x > 0 && c.position.y > 1) << c.position.x << ", " << c.position.y;
    total += c.volume;
  }
  // The cells may miss up to a tenth of the L's volume of 3. The upper limit is the hull: 3 plus
  // the prism of 0.5 that bridges the empty corner.
  EXPECT_GT(total, 3.0 * 0.9);
  EXPECT_LT(total, 3.5);  // the hull holds 3.5
}

TEST(VoronoiFracture, RefusesWhatCannotBeCutWithAReason) {
  // Each row breaks one condition, and its reason is a part of the message to look for, not the
  // whole text. One zero axis is enough for a scale to count as nothing.
  struct Bad {
    const char* what;
    std::shared_ptr<Mesh> mesh;
    Vector3 scale;
    int cells;
    const char* reason;
  } cases[] = {
      {"no cells", PrimitiveMeshes::Box(), Vector3(1), 0, "cellCount is 0"},
      {"flat quad", PrimitiveMeshes::Quad(), Vector3(1), 5, "flat"},
      {"empty mesh", std::make_shared<Mesh>(), Vector3(1), 5, "no volume"},
      {"scaled to nothing", PrimitiveMeshes::Box(), Vector3(1, 0, 1), 5, "scaled to nothing"},
  };
  for (const Bad& c : cases) {
    VoronoiSettings s;
    s.cellCount = c.cells;
    auto r = VoronoiFracture::Cut(*c.mesh, c.scale, Vector3(0), s, 1);
    EXPECT_TRUE(r.cells.empty()) << c.what;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
  }
}

}  // namespace
