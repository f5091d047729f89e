// Sample blending, the sample's frame and the placement of a mesh vertex at a sample.
#include <gtest/gtest.h>

#include "game/track/CurveSample.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Checks three steps in turn: mixing two samples, turning a sample into an orientation, and using
// both to carry a mesh vertex into the track's space. Samples for the last two come from a helper
// that fixes up at +y and leaves distance, time and curve at zero or null. Vectors are compared
// per component within a tolerance, since rotations round.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

CurveSample At(const Vector3& location, const Vector3& tangent, float roll = 0, engine::Vector2 scale = {1, 1}) {
  return CurveSample(location, tangent, Vector3(0, 1, 0), scale, roll, 0, 0, nullptr);
}

TEST(CurveSample, LerpBlendsEveryFieldAndClamps) {
  CurveSample a(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0), {1, 1}, 0, 0, 0, nullptr);
  CurveSample b(Vector3(10, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0), {3, 5}, 40, 8, 0.5f,
                reinterpret_cast<const CubicBezierCurve*>(&b));
  CurveSample m = CurveSample::Lerp(a, b, 0.25f);
  ExpectNear(m.location, {2.5f, 0, 0});
  // The tangent is brought back to length 1 after mixing, while up keeps its raw mix (0.25, 0.75,
  // 0), about 0.79 long.
  ExpectNear(m.tangent, glm::normalize(Vector3(0.25f, 0, 0.75f)));
  ExpectNear(m.up, {0.25f, 0.75f, 0});
  EXPECT_EQ(m.scale, engine::Vector2(1.5f, 2));
  EXPECT_FLOAT_EQ(m.roll, 10);
  EXPECT_FLOAT_EQ(m.distanceInCurve, 2);
  EXPECT_FLOAT_EQ(m.timeInCurve, 0.125f);
  EXPECT_EQ(m.curve, nullptr);  // a's
  // A factor below 0 acts as 0 and must return the first sample exactly; 7 below acts as 1.
  EXPECT_EQ(CurveSample::Lerp(a, b, -3), a);
  CurveSample past = CurveSample::Lerp(a, b, 7);
  ExpectNear(past.location, b.location);
  EXPECT_FLOAT_EQ(past.roll, 40);
}

TEST(CurveSample, RotationLooksAlongTheTangentWithRolledUp) {
  struct Case {
    const char* what;
    Vector3 tangent;
    float roll;
    Vector3 forward, up;
  } cases[] = {
      {"along z", {0, 0, 1}, 0, {0, 0, 1}, {0, 1, 0}},
      {"along x", {1, 0, 0}, 0, {1, 0, 0}, {0, 1, 0}},
      {"rolled a quarter about world z", {0, 0, 1}, 90, {0, 0, 1}, {-1, 0, 0}},
      {"climbing", glm::normalize(Vector3(0, 1, 1)), 0, glm::normalize(Vector3(0, 1, 1)),
       glm::normalize(Vector3(0, 1, -1))},
  };
  // In the climbing case, up is +y without its part along the tangent: (0, 1, 0) - (0, 0.5, 0.5)
  // points along (0, 1, -1).
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CurveSample s = At({1, 2, 3}, k.tangent, k.roll);
    const Quaternion& q = s.Rotation();
    ExpectNear(q * Vector3(0, 0, 1), k.forward);
    ExpectNear(q * Vector3(0, 1, 0), k.up);
    EXPECT_EQ(&s.Rotation(), &q);  // kept, not recomputed
  }
}

TEST(CurveSample, BentVertexSitsAcrossTheTrackAtTheSample) {
  // Along +z at z = 5: the mesh's y goes up, its z goes to the track's -x, its x is dropped.
  struct Case {
    const char* what;
    float roll;
    engine::Vector2 scale;
    Vector3 position, normal;
    Vector3 bentPosition, bentNormal;
  } cases[] = {
      {"plain", 0, {1, 1}, {7, 1, 0.5f}, {0, 1, 0}, {-0.5f, 1, 5}, {0, 1, 0}},
      {"scaled across and up", 0, {2, 3}, {-4, 1, 0.5f}, {0, 0, 1}, {-1, 3, 5}, {-1, 0, 0}},
      // Roll turns the frame about world z and the vertex about the mesh's x: both quarter turns.
      {"rolled", 90, {1, 1}, {0, 1, 0.5f}, {0, 1, 0}, {0.5f, -1, 5}, {0, -1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CurveSample s = At({0, 0, 5}, {0, 0, 1}, k.roll, k.scale);
    // Rolled case: the quarter turn about x takes (y, z) = (1, 0.5) to (-0.5, 1); the rolled frame
    // sends y to -x and z to -y, giving (0.5, -1).
    MeshVertex bent = s.GetBent(MeshVertex(k.position, k.normal, {0.25f, 0.75f}));
    ExpectNear(bent.position, k.bentPosition);
    ExpectNear(bent.normal, k.bentNormal);
    EXPECT_EQ(bent.uv, engine::Vector2(0.25f, 0.75f));
  }
}

}  // namespace
