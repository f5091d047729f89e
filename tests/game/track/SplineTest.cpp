// The spline: curves from nodes, its length and events, sampling by distance along the whole
// length, projection, and errors raised inside the game.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/track/Spline.h"
#include "tests/game/track/TrackTestSupport.h"
#include "tests/support/EngineFixture.h"

using engine::Vector3;
using tracktest::Node;
using tracktest::StraightSpline;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Sampling by distance as a walk over the curves from the start; the spline must agree with it.
CurveSample WalkSample(const Spline& s, float d) {
  if (d > s.Length) d = s.Length;
  for (auto& c : s.curves) {
    if (d > c->Length && d < c->Length + 0.0001f) d = c->Length;
    if (d <= c->Length) return c->GetSampleAtDistance(d);
    d -= c->Length;
  }
  return s.curves.back()->GetSampleAtDistance(s.curves.back()->Length);
}

// A winding course of `count` curves, with varied lengths, heights, scales and rolls.
Spline* Winding(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  Spline* s = engine::CreateObject("winding")->AddComponent<Spline>();
  Vector3 p(0, 0, 0);
  for (int i = 0; i <= count; ++i) {
    Vector3 arm(u(rng) * 3, u(rng) * 0.5f, 3 + u(rng) * 2);
    auto n = Node(p, p + arm);
    n->roll = u(rng) * 20;
    n->scale = {1 + u(rng) * 0.2f, 1};
    s->nodes.push_back(n);
    p += Vector3(u(rng) * 4, u(rng), 6 + u(rng) * 4);
  }
  s->RefreshCurves();
  return s;
}

struct Counter {
  int n = 0;
  void Hit() { ++n; }
};

class SplineTest : public testsupport::EngineFixture {};

TEST_F(SplineTest, CurvesJoinConsecutiveNodes) {
  Spline* s = StraightSpline({4, 6, 5});
  ASSERT_EQ(s->curves.size(), 3u);
  for (size_t i = 0; i < s->curves.size(); ++i) {
    EXPECT_EQ(s->curves[i]->n1, s->nodes[i]);
    EXPECT_EQ(s->curves[i]->n2, s->nodes[i + 1]);
  }
  EXPECT_EQ(s->Length, s->curves[0]->Length + s->curves[1]->Length + s->curves[2]->Length);
  EXPECT_NEAR(s->Length, 15.0f, 1e-3f);
  EXPECT_EQ(&s->GetCurves(), &s->curves);
}

TEST_F(SplineTest, EventsFollowNodeListAndCurveChanges) {
  Spline* s = engine::CreateObject("s")->AddComponent<Spline>();
  Counter nodeList, curve;
  s->NodeListChanged.Add(&nodeList, &Counter::Hit);
  s->CurveChanged.Add(&curve, &Counter::Hit);
  auto first = Node({0, 0, 0}, {0, 0, 1});
  s->AddNode(first);
  EXPECT_TRUE(s->curves.empty());
  s->AddNode(Node({0, 0, 3}, {0, 0, 4}));
  s->AddNode(Node({0, 0, 6}, {0, 0, 7}));
  EXPECT_EQ(nodeList.n, 3);
  EXPECT_EQ(curve.n, 3);
  ASSERT_EQ(s->curves.size(), 2u);
  EXPECT_NEAR(s->Length, 6.0f, 1e-3f);

  // Moving a node updates the length at once, through the curve that uses it.
  first->SetPosition({0, 0, -4});
  EXPECT_NEAR(s->Length, 10.0f, 1e-3f);
  EXPECT_EQ(curve.n, 4);
  EXPECT_NEAR(s->GetSampleAtDistance(10).location.z, 6.0f, 1e-3f);

  s->nodes.pop_back();
  s->RefreshCurves();
  EXPECT_EQ(nodeList.n, 4);
  EXPECT_EQ(curve.n, 5);
  EXPECT_EQ(s->curves.size(), 1u);
  EXPECT_NEAR(s->Length, 7.0f, 1e-3f);
}

TEST_F(SplineTest, DiscardedCurvesNoLongerReachTheSpline) {
  Spline* s = StraightSpline({5, 5});
  std::shared_ptr<CubicBezierCurve> old = s->curves[0];
  s->nodes.erase(s->nodes.begin());
  s->RefreshCurves();
  Counter curve;
  s->CurveChanged.Add(&curve, &Counter::Hit);
  old->n1->SetPosition({0, 0, -50});  // only in the old curve now
  EXPECT_EQ(curve.n, 0);
  EXPECT_NEAR(s->Length, 5.0f, 1e-3f);
}

TEST_F(SplineTest, SampleAtDistanceEdgeCases) {
  Spline* s = StraightSpline({4, 6});
  const CubicBezierCurve* c0 = s->curves[0].get();
  const CubicBezierCurve* c1 = s->curves[1].get();
  const float l0 = c0->Length;
  struct Case {
    const char* what;
    float distance;
    const CubicBezierCurve* curve;
    float timeInCurve;  // -1: not checked
    float z;
  } cases[] = {
      {"start", 0, c0, 0, 0},
      {"inside the first curve", 2, c0, -1, 2},
      {"a first curve's end", l0, c0, 1, 4},
      {"just above the first curve's end", l0 + 0.00005f, c0, 1, 4},
      {"clearly past the first curve", l0 + 0.001f, c1, -1, 4.001f},
      {"inside the second curve", 7, c1, -1, 7},
      {"the length", s->Length, c1, 1, 10},
      {"above the length", s->Length + 3, c1, 1, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CurveSample got = s->GetSampleAtDistance(k.distance);
    EXPECT_EQ(got.curve, k.curve);
    if (k.timeInCurve >= 0) {
      EXPECT_EQ(got.timeInCurve, k.timeInCurve);
    }
    EXPECT_NEAR(got.location.z, k.z, 2e-4f);
  }
  EXPECT_EQ(s->GetSampleAtDistance(0), c0->samples.front());
  EXPECT_THROW(s->GetSampleAtDistance(-0.5f), std::out_of_range);
}

TEST_F(SplineTest, LongSplineAgreesWithTheWalkFromTheStart) {
  Spline* s = Winding(100, 7);
  ASSERT_EQ(s->curves.size(), 100u);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, s->Length * 1.01f);
  for (int i = 0; i < 2000; ++i) {
    float d = u(rng);
    CurveSample got = s->GetSampleAtDistance(d);
    CurveSample walked = WalkSample(*s, d);
    SCOPED_TRACE(d);
    // The walk subtracts curve by curve in float; the search subtracts a double sum once. The
    // chosen curve and the point agree; the distance inside the curve to float rounding.
    ASSERT_EQ(got.curve, walked.curve);
    ASSERT_NEAR(got.distanceInCurve, walked.distanceInCurve, 2e-3f);
    ExpectNear(got.location, walked.location, 2e-3f);
  }
  // Every curve boundary, exactly and just past it.
  float start = 0;
  for (auto& c : s->curves) {
    for (float d : {start + c->Length, start + c->Length + 0.00002f, start + c->Length + 0.0005f}) {
      if (d > s->Length) continue;
      CurveSample got = s->GetSampleAtDistance(d), walked = WalkSample(*s, d);
      ExpectNear(got.location, walked.location, 2e-3f);
    }
    start += c->Length;
  }
}

TEST_F(SplineTest, ProjectionTakesTheNearestCurve) {
  Spline* s = StraightSpline({4, 6});
  struct Case {
    const char* what;
    Vector3 point;
    size_t curve;
    float distanceInCurve;
    float wholeDistance;
  } cases[] = {
      {"beside the first curve", {2, 0, 1}, 0, 1, 1},
      {"beside the second curve", {-1, 3, 8}, 1, 4, 8},
      // The projection's length counts, not its side: a point behind the start lands on the
      // end of the first stored segment.
      {"before the start", {0, 0, -5}, 0, s->curves[0]->samples[1].distanceInCurve,
       s->curves[0]->samples[1].distanceInCurve},
      {"beyond the end", {0.5f, 0, 25}, 1, 6, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CurveSample got = s->GetProjectionSample(k.point);
    EXPECT_EQ(got.curve, s->curves[k.curve].get());
    EXPECT_NEAR(got.distanceInCurve, k.distanceInCurve, 1e-3f);
    EXPECT_NEAR(s->GetProjectionWholeDistance(k.point), k.wholeDistance, 1e-3f);
  }
  // Beyond the end of a straight spline the whole distance is the length itself.
  EXPECT_EQ(s->GetProjectionWholeDistance({0, 0, 25}), s->Length);
  // On the joint both curves hold the point: the first one wins.
  EXPECT_EQ(s->GetProjectionSample({0, 0, s->curves[0]->Length}).curve, s->curves[0].get());
}

TEST_F(SplineTest, ProjectionMatchesVisitingEveryCurveInOrder) {
  Spline* s = Winding(100, 11);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int i = 0; i < 300; ++i) {
    Vector3 p = s->GetSampleAtDistance((u(rng) + 1) / 2 * s->Length).location + Vector3(u(rng), u(rng), u(rng)) * 4.0f;
    CurveSample expected = s->curves[0]->GetProjectionSample(p);
    Vector3 e = expected.location - p;
    for (auto& c : s->curves) {
      CurveSample cs = c->GetProjectionSample(p);
      Vector3 dv = cs.location - p;
      if (glm::dot(dv, dv) < glm::dot(e, e)) expected = cs, e = dv;
    }
    ASSERT_EQ(s->GetProjectionSample(p), expected) << i;
  }
}

TEST_F(SplineTest, EmptySplineRaisesClearErrors) {
  Spline* s = engine::CreateObject("bare")->AddComponent<Spline>();
  EXPECT_EQ(s->Length, 0.0f);
  EXPECT_THROW(s->GetSampleAtDistance(1), std::logic_error);
  EXPECT_THROW(s->GetProjectionSample({0, 0, 0}), std::logic_error);
  EXPECT_EQ(s->GetProjectionWholeDistance({0, 0, 0}), 0.0f);
  s->nodes.push_back(nullptr);
  EXPECT_THROW(s->RefreshCurves(), std::invalid_argument);
}

TEST_F(SplineTest, StartsFromItsNodesAndPublishesTheMoveSpline) {
  Spline::GetSpline = nullptr;
  engine::SceneObject* o = engine::CreateObject("tagged");
  o->SetTag("MoveSpline");
  o->SetActive(false);
  Spline* s = o->AddComponent<Spline>();
  s->nodes = {Node({0, 0, 0}, {0, 0, 1}), Node({0, 0, 3}, {0, 0, 4})};
  o->SetActive(true);  // Awake now, as when loaded with its nodes
  EXPECT_EQ(Spline::GetSpline.Get(), s);
  EXPECT_EQ(s->curves.size(), 1u);
  EXPECT_NEAR(s->Length, 3.0f, 1e-3f);

  Spline* untagged = engine::CreateObject("other")->AddComponent<Spline>();
  EXPECT_EQ(Spline::GetSpline.Get(), s);
  untagged->Reset();
  ASSERT_EQ(untagged->nodes.size(), 2u);
  EXPECT_EQ(untagged->nodes[1]->position, Vector3(10, 0, 0));
  EXPECT_EQ(untagged->nodes[1]->direction, Vector3(10, 0, -3));
}

// A behaviour that samples outside the spline: the error is logged with its message and the
// game goes on.
class BadSampler : public engine::Behaviour {
 public:
  Spline* spline = nullptr;
  int updates = 0;
  void Update() override {
    ++updates;
    spline->GetSampleAtDistance(-1);
  }
};

TEST_F(SplineTest, ErrorInsideTheGameIsLoggedAndTheFrameGoesOn) {
  Spline* s = StraightSpline({5});
  auto* bad = engine::CreateObject("sampler")->AddComponent<BadSampler>();
  bad->spline = s;
  StepFrames(3);
  EXPECT_EQ(bad->updates, 3);
  EXPECT_EQ(errorCount(), 3);
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines.back().text.find("Distance must be positive and less than curve length. Length = "),
            std::string::npos)
      << logLines.back().text;
}

}  // namespace
