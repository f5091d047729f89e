// The curve's sample table, sampling by time and distance, projection, and refresh on node edits.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "game/track/CubicBezierCurve.h"
#include "game/track/TrackMath.h"
#include "tests/game/track/TrackTestSupport.h"

using engine::Vector3;
using tracktest::Node;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The straight curve: nodes at z = 0 and z = 10, arms reaching z = 5 from both ends.
std::shared_ptr<CubicBezierCurve> Straight() {
  return std::make_shared<CubicBezierCurve>(Node({0, 0, 0}, {0, 0, 5}), Node({0, 0, 10}, {0, 0, 15}));
}

// A bent one: a quarter turn from +z to +x.
std::shared_ptr<CubicBezierCurve> Bent() {
  return std::make_shared<CubicBezierCurve>(Node({0, 0, 0}, {0, 0, 5}), Node({10, 0, 10}, {15, 0, 10}));
}

TEST(CubicBezierCurve, StoresThirtyOneSamplesSteppedInFloat) {
  auto c = Bent();
  ASSERT_EQ(c->samples.size(), 31u);
  float t = 0;
  for (size_t i = 0; i + 1 < c->samples.size(); ++i, t += CubicBezierCurve::T_STEP)
    EXPECT_EQ(c->samples[i].timeInCurve, t) << i;
  // 30 float steps overshoot 1, so the last stepped sample is just above 29/30 and t = 1 follows.
  EXPECT_GT(c->samples[29].timeInCurve, 29.0f / 30.0f);
  EXPECT_EQ(c->samples.back().timeInCurve, 1.0f);
  EXPECT_EQ(c->samples.front().distanceInCurve, 0.0f);
  EXPECT_EQ(c->samples.back().distanceInCurve, c->Length);
  for (size_t i = 1; i < c->samples.size(); ++i) {
    EXPECT_GT(c->samples[i].distanceInCurve, c->samples[i - 1].distanceInCurve);
    EXPECT_EQ(c->samples[i].curve, c.get());
  }
  EXPECT_EQ(CubicBezierCurve::T_STEP, 0.033333335f);
}

TEST(CubicBezierCurve, StraightCurveSamplesByDistance) {
  auto c = Straight();
  EXPECT_NEAR(c->Length, 10.0f, 1e-4f);
  struct Case {
    float distance;
  } cases[] = {{0}, {2.5f}, {5}, {7.5f}, {9.99f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.distance);
    CurveSample s = c->GetSampleAtDistance(k.distance);
    ExpectNear(s.location, {0, 0, k.distance});
    ExpectNear(s.tangent, {0, 0, 1});
    EXPECT_NEAR(s.distanceInCurve, k.distance, 1e-5f);
    EXPECT_EQ(s.curve, c.get());
  }
  CurveSample end = c->GetSampleAtDistance(c->Length);
  EXPECT_EQ(end.timeInCurve, 1.0f);
  ExpectNear(end.location, {0, 0, 10});
}

TEST(CubicBezierCurve, DistanceZeroIsTheFirstStoredSample) {
  for (auto c : {Straight(), Bent()}) EXPECT_EQ(c->GetSampleAtDistance(0), c->samples.front());
}

TEST(CubicBezierCurve, DistanceOutsideTheCurveThrows) {
  auto c = Straight();
  const std::string prefix = "Distance must be positive and less than curve length. Length = ";
  for (float d : {-0.001f, -5.0f, c->Length + 0.001f, 100.0f, NAN}) {
    SCOPED_TRACE(d);
    try {
      c->GetSampleAtDistance(d);
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
      EXPECT_NE(what.find(track::FormatFloat(c->Length)), std::string::npos) << what;
    }
  }
}

TEST(CubicBezierCurve, SampleByTimeInterpolatesStoredSamples) {
  auto c = Bent();
  EXPECT_EQ(c->GetSample(0), c->samples.front());
  EXPECT_EQ(c->GetSample(1), c->samples.back());
  EXPECT_EQ(c->GetSample(c->samples[7].timeInCurve), c->samples[7]);
  // Halfway between two stored samples: halfway between their locations, on the curve's chord.
  float mid = (c->samples[3].timeInCurve + c->samples[4].timeInCurve) / 2;
  CurveSample s = c->GetSample(mid);
  ExpectNear(s.location, (c->samples[3].location + c->samples[4].location) / 2.0f, 1e-5f);
  EXPECT_NEAR(s.timeInCurve, mid, 1e-7f);
  for (float t : {-0.01f, 1.01f, NAN}) EXPECT_THROW(c->GetSample(t), std::out_of_range) << t;
}

TEST(CubicBezierCurve, ProjectionFindsTheNearestPoint) {
  auto c = Straight();
  struct Case {
    Vector3 point;
    float distance;  // expected distanceInCurve
  } cases[] = {
      {{3, 0, 4}, 4},       // beside the curve
      {{0, -2, 0.1f}, 0.1f},  // near the start
      {{0, 0, 10}, 10},     // on the end node
      {{1, 1, 30}, 10},     // beyond the end: clamped to it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.distance);
    CurveSample s = c->GetProjectionSample(k.point);
    EXPECT_NEAR(s.distanceInCurve, k.distance, 1e-3f);
    ExpectNear(s.location, {0, 0, k.distance}, 1e-3f);
  }
  EXPECT_EQ(c->GetProjectionSample({0, 0, 30}).timeInCurve, 1.0f);
}

TEST(CubicBezierCurve, NodeEditsRecomputeSamplesOnce) {
  auto n1 = Node({0, 0, 0}, {0, 0, 5});
  auto n2 = Node({0, 0, 10}, {0, 0, 15});
  auto c = std::make_shared<CubicBezierCurve>(n1, n2);
  struct Counter {
    int n = 0;
    void Hit() { ++n; }
  } counter;
  c->Changed.Add(&counter, &Counter::Hit);
  n2->SetPosition({0, 0, 10});  // unchanged: no recompute
  n1->SetRoll(0);
  EXPECT_EQ(counter.n, 0);
  n2->SetPosition({0, 0, 20});
  n2->SetDirection({0, 0, 25});
  EXPECT_EQ(counter.n, 2);
  EXPECT_NEAR(c->Length, 20.0f, 1e-3f);
  n1->SetScale({2, 3});
  n1->SetUp({1, 0, 0});
  n1->SetRoll(30);
  EXPECT_EQ(counter.n, 5);
  EXPECT_EQ(c->samples.front().scale, engine::Vector2(2, 3));
  EXPECT_EQ(c->samples.front().up, Vector3(1, 0, 0));
  EXPECT_EQ(c->samples.front().roll, 30.0f);
  EXPECT_EQ(c->samples.back().roll, 0.0f);
  // A field written directly tells nobody.
  n2->position = {0, 0, 40};
  EXPECT_EQ(counter.n, 5);
  c.reset();  // a destroyed curve stops listening
  n1->SetRoll(10);
  EXPECT_EQ(n1->Changed.Count(), 0u);
}

TEST(CubicBezierCurve, ZeroLengthCurveGivesFiniteSamples) {
  // Two coinciding nodes with their arms on them, as a joint between two track pieces makes.
  auto c = std::make_shared<CubicBezierCurve>(Node({1, 2, 3}, {1, 2, 3}), Node({1, 2, 3}, {1, 2, 3}));
  EXPECT_LT(c->Length, 1e-4f);  // the Bernstein weights sum to 1 only to float rounding
  CurveSample s = c->GetSampleAtDistance(0);
  ExpectNear(s.location, {1, 2, 3});
  EXPECT_TRUE(engine::math::IsFinite(s.tangent));
  EXPECT_TRUE(std::isfinite(s.Rotation().w));
  EXPECT_TRUE(engine::math::IsFinite(c->GetProjectionSample({5, 5, 5}).location));
}

}  // namespace
