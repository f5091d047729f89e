// Bending a source mesh along a curve or a spline interval in the three filling modes, the
// interval checks, and when the bent mesh is computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/MeshFilter.h"
#include "game/track/MeshBender.h"
#include "game/track/Spline.h"
#include "tests/game/track/TrackTestSupport.h"
#include "tests/support/EngineFixture.h"

using engine::Mesh;
using engine::Vector3;
using tracktest::StraightSpline;
using tracktest::StripMesh;

namespace {

// Bends flat strips along splines laid on +z, so a vertex's z reads directly as its distance along
// the track and the z range shows which stretch was filled. The geometry tests set source, mode
// and interval and then compute directly. The later tests step whole frames instead, because
// setters merely mark a bender dirty and the bending happens at the end of the frame. They count
// mesh versions to see how often it ran and read the captured log for failures.
struct ZRange {
  float min, max;
};
// The range starts inverted so the first vertex replaces both limits; a mesh without vertices
// would return 1e9 and -1e9.
ZRange RangeOfZ(const Mesh& m) {
  ZRange r{1e9f, -1e9f};
  for (const Vector3& v : m.vertices) r = {std::min(r.min, v.z), std::max(r.max, v.z)};
  return r;
}

class MeshBenderTest : public testsupport::EngineFixture {
 protected:
  MeshBender* NewBender(const std::string& name = "road") {
    engine::SceneObject* o = engine::CreateObject(name);
    o->AddComponent<engine::MeshFilter>();
    return o->AddComponent<MeshBender>();
  }
  // Calls Compute itself, so the result can be read without stepping a frame. An end of 0 means
  // the spline's own end.
  MeshBender* BentAlong(Spline* spline, float start, float end, FillingMode mode, float sourceLength = 2) {
    MeshBender* b = NewBender();
    b->SetSource(SourceMesh(StripMesh(sourceLength, 4)));
    b->SetMode(mode);
    b->SetInterval(spline, start, end);
    b->Compute();
    return b;
  }
};

// The number of copies is the interval divided by the source length, rounded down: from 1 to 6
// that is 5 / 2 = 2.5, so 2 copies covering z 1 to 5; from 0.5 to the end, 6.5 / 2 gives 3 copies
// up to 6.5.
TEST_F(MeshBenderTest, RepeatLaysWholeCopiesAndLeavesTheRemainderEmpty) {
  // A source 2 long along a spline 7 long: 3 copies, the last metre empty.
  Spline* spline = StraightSpline({7});
  auto strip = StripMesh(2, 4);
  const int n = strip->vertexCount();
  struct Case {
    const char* what;
    bool alongCurve;
    float start, end;
    int copies;
    ZRange z;
  } cases[] = {
      {"whole spline", false, 0, 0, 3, {0, 6}},
      {"the spline's only curve", true, 0, 0, 3, {0, 6}},
      {"interval 1 to 6", false, 1, 6, 2, {1, 5}},
      {"interval 0.5 to the end", false, 0.5f, 0, 3, {0.5f, 6.5f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MeshBender* b = NewBender();
    b->SetSource(SourceMesh(strip));
    b->SetMode(FillingMode::Repeat);
    if (k.alongCurve)
      b->SetInterval(spline->curves[0]);
    else
      b->SetInterval(spline, k.start, k.end);
    b->Compute();
    const Mesh& m = *b->Result();
    ASSERT_EQ(m.vertexCount(), k.copies * n);
    ASSERT_EQ(m.triangles.size(), k.copies * strip->triangles.size());
    // Each copy uses its own block of n = 10 vertices, so its indices are the source's shifted by
    // 10 per copy: source index 3 becomes 13 in the second copy and 23 in the third.
    for (int copy = 0; copy < k.copies; ++copy)
      for (size_t i = 0; i < strip->triangles.size(); ++i)
        ASSERT_EQ(m.triangles[copy * strip->triangles.size() + i], strip->triangles[i] + copy * n);
    ZRange z = RangeOfZ(m);
    EXPECT_NEAR(z.min, k.z.min, 1e-3f);
    EXPECT_NEAR(z.max, k.z.max, 1e-3f);
    // Every channel the source has, repeated with its vertices.
    ASSERT_EQ(m.uv[0].size(), m.vertices.size());
    ASSERT_EQ(m.uv[1].size(), m.vertices.size());
    EXPECT_TRUE(m.uv[2].empty());
    // Vertex n + 3 is vertex 3 of the second copy, which exists in each case because none has
    // fewer than 2 copies.
    EXPECT_EQ(m.uv[1][static_cast<size_t>(n + 3)], strip->uv[1][3]);
  }
}

TEST_F(MeshBenderTest, RepeatAlongACurveLeavesOutVerticesPastItsEnd) {
  // Three copies fit by division, but the third one's far end lands a rounding past the curve's
  // end: those vertices are left out, with the triangles that use them.
  Spline* spline = nullptr;
  float len = 0;
  // Searches for a float length that divides into the curve 3 times although 2 * l + l rounds
  // above the curve's length. Which lengths do so depends on the curve's exact length, so each
  // attempt lengthens the spline slightly and tries 8 neighbouring floats around a third of it. A
  // len still at 0 means not found yet.
  for (int attempt = 0; attempt < 200 && len == 0; ++attempt) {
    // Removes the previous attempt's spline, so that the one left at the end is the one len was
    // found for.
    if (spline) engine::DestroyImmediate(spline->gameObject());
    spline = StraightSpline({7 + attempt * 1e-6f});
    const float curveLength = spline->curves[0]->Length;
    for (float l = std::nextafter(curveLength / 3, 0.0f), i = 0; i < 8; ++i, l = std::nextafter(l, 10.0f))
      if (std::floor(curveLength / l) == 3 && l + 2.0f * l > curveLength) {
        len = l;
        break;
      }
  }
  ASSERT_GT(len, 0) << "no rounding case found";
  MeshBender* b = NewBender();
  b->SetSource(SourceMesh(StripMesh(len, 1)));  // 4 vertices, 2 triangles
  b->SetMode(FillingMode::Repeat);
  b->SetInterval(spline->curves[0]);
  b->Compute();
  const Mesh& m = *b->Result();
  // The third copy loses its 2 far vertices, leaving 10 of 12. Both of its triangles touch that
  // far edge, so it keeps 2 vertices but no triangle.
  EXPECT_EQ(m.vertexCount(), 3 * 4 - 2);
  EXPECT_EQ(m.triangleCount(), 2 * 2);
  EXPECT_EQ(m.uv[0].size(), m.vertices.size());
  // Dropping vertices shortens the arrays, so an index kept from the full layout could point past
  // the end.
  for (int index : m.triangles) ASSERT_LT(index, m.vertexCount());
}

// A strip 2 long has cross-sections every 0.5. Starting at 5.75 on the loop they fall at 5.75,
// 6.25, 6.75, 7.25 and 7.75; the last two wrap to 0.25 and 0.75, hence the range 0.25 to 6.75.
// Without the loop, a start at 6 presses everything past 7 onto the end.
TEST_F(MeshBenderTest, OnceClampsOrWrapsAtTheEnd) {
  Spline* spline = StraightSpline({7});
  struct Case {
    const char* what;
    float start;
    bool loop;
    ZRange z;
  } cases[] = {
      {"from the start", 0, false, {0, 2}},
      {"from 3", 3, false, {3, 5}},
      {"past the end: clamped", 6, false, {6, 7}},
      {"past the end of a loop: wrapped", 5.75f, true, {0.25f, 6.75f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Set before the bend, since Compute runs inside the helper.
    spline->isLoop = k.loop;
    MeshBender* b = BentAlong(spline, k.start, 0, FillingMode::Once);
    EXPECT_EQ(b->Result()->vertexCount(), 10);
    ZRange z = RangeOfZ(*b->Result());
    EXPECT_NEAR(z.min, k.z.min, 1e-3f);
    EXPECT_NEAR(z.max, k.z.max, 1e-3f);
  }
  spline->isLoop = false;
  // Along one curve, a source longer than the curve stops at its end.
  MeshBender* b = NewBender();
  // SetMode is not called here, so this runs in the mode a new bender starts with.
  b->SetSource(SourceMesh(StripMesh(10, 5)));
  b->SetInterval(spline->curves[0]);
  b->Compute();
  EXPECT_NEAR(RangeOfZ(*b->Result()).max, 7, 1e-3f);
}

// The 0.5 long source is scaled to the interval: 14 times for the whole spline, 4 times for 2 to
// 4, which also crosses the joint between the curves at 3.
TEST_F(MeshBenderTest, StretchCoversTheInterval) {
  Spline* spline = StraightSpline({3, 4});
  struct Case {
    const char* what;
    float start, end;
    ZRange z;
  } cases[] = {{"whole spline", 0, 0, {0, 7}}, {"2 to 4", 2, 4, {2, 4}}, {"5 to the end", 5, 0, {5, 7}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MeshBender* b = BentAlong(spline, k.start, k.end, FillingMode::StretchToInterval, 0.5f);
    ZRange z = RangeOfZ(*b->Result());
    EXPECT_NEAR(z.min, k.z.min, 1e-3f);
    EXPECT_NEAR(z.max, k.z.max, 1e-3f);
  }
  MeshBender* b = NewBender();
  b->SetSource(SourceMesh(StripMesh(0.5f, 2)));
  b->SetMode(FillingMode::StretchToInterval);
  // The second curve begins where the first ends, so its bent mesh spans z 3 to 7 and not 0 to 4.
  b->SetInterval(spline->curves[1]);
  b->Compute();
  ZRange z = RangeOfZ(*b->Result());
  EXPECT_NEAR(z.min, 3, 1e-3f);
  EXPECT_NEAR(z.max, 7, 1e-3f);
}

TEST_F(MeshBenderTest, BendsAcrossAndUpAlongACurvedSpline) {
  // A quarter turn from +z to +x: the strip's edges stay half its width either side of the
  // centre line, and its normals stay up.
  Spline* s = tracktest::MakeSpline({{{0, 0, 0}, {0, 0, 5}}, {{10, 0, 10}, {15, 0, 10}}});
  MeshBender* b = BentAlong(s, 0, 0, FillingMode::StretchToInterval, 2);
  const Mesh& m = *b->Result();
  for (int i = 0; i < m.vertexCount(); ++i) {
    // Projecting a bent vertex back finds the centre line beside it; the distance to it must be
    // half the strip's width of 1. The tolerance is wide because a curve is followed through its
    // stored samples, not exactly.
    CurveSample centre = s->GetProjectionSample(m.vertices[i]);
    EXPECT_NEAR(glm::distance(centre.location, m.vertices[i]), 0.5f, 0.02f) << i;
    EXPECT_NEAR(m.normals[i].y, 1, 1e-4f) << i;
  }
}

// Accepted are a start from 0 up to but not including the length, and an end that is either 0 or
// above the start and at most the length. Hence 4 to the length passes, while 2 to 2 fails.
TEST_F(MeshBenderTest, InvalidIntervalsRaiseErrors) {
  Spline* spline = StraightSpline({10});
  const float length = spline->Length;
  struct Case {
    const char* what;
    bool withSpline;
    float start, end;
    const char* message;  // empty: accepted
  } cases[] = {
      {"no spline", false, 0, 0, "the spline to bend along is missing"},
      {"negative start", true, -1, 0, "interval start must be at least 0"},
      {"start at the length", true, length, 0, "interval start must be at least 0"},
      {"start past the length", true, length + 1, 0, "interval start must be at least 0"},
      {"end at the start", true, 2, 2, "interval end must be 0"},
      {"end before the start", true, 3, 1, "interval end must be 0"},
      {"end past the length", true, 1, length + 0.5f, "interval end must be 0"},
      {"whole spline", true, 0, 0, ""},
      {"start to the length", true, 4, length, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh bender per case, so UseSpline() being false after an error shows that the checks
    // came before anything was stored.
    MeshBender* b = NewBender();
    std::string message = k.message;
    try {
      b->SetInterval(k.withSpline ? spline : nullptr, k.start, k.end);
      EXPECT_TRUE(message.empty()) << "accepted";
      EXPECT_TRUE(b->UseSpline());
      EXPECT_EQ(b->IntervalStart(), k.start);
    } catch (const std::invalid_argument& e) {
      EXPECT_FALSE(message.empty()) << e.what();
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_FALSE(b->UseSpline());  // nothing was stored
    }
  }
  // The written-out pointer type selects the overload that takes a curve.
  EXPECT_THROW(NewBender()->SetInterval(std::shared_ptr<CubicBezierCurve>()), std::invalid_argument);
}

// Marks a bender dirty during Update and looks at it in LateUpdate of the same frame.
class Toucher : public engine::Behaviour {
 public:
  MeshBender* bender = nullptr;
  bool touch = false;
  int seenInLateUpdate = -1;
  void Update() override {
    // Clears the flag at once so that later frames do not mark the bender dirty again.
    if (touch) bender->SetMode(FillingMode::Repeat), touch = false;
  }
  void LateUpdate() override {
    // Keeps the first count seen; -1 stands for not looked yet.
    if (seenInLateUpdate < 0) seenInLateUpdate = bender->Result()->vertexCount();
  }
};

TEST_F(MeshBenderTest, ComputesAtTheEndOfTheFrameItBecameDirty) {
  Spline* spline = StraightSpline({7});
  MeshBender* b = NewBender();
  b->SetSource(SourceMesh(StripMesh(2, 4)));
  b->SetInterval(spline, 0, 0);
  EXPECT_TRUE(b->IsDirty());
  EXPECT_EQ(b->Result()->vertexCount(), 0);
  // The filter shows the bender's mesh from the start, so it can be handed on before it is bent.
  EXPECT_EQ(b->GetComponent<engine::MeshFilter>()->sharedMesh(), b->Result());
  StepFrame();
  EXPECT_FALSE(b->IsDirty());
  EXPECT_EQ(b->Result()->vertexCount(), 10);

  auto* t = engine::CreateObject("toucher")->AddComponent<Toucher>();
  t->bender = b;
  t->touch = true;
  // Baseline for counting computations: each one raises the mesh's version by 1.
  uint64_t version = b->Result()->version();
  StepFrame();
  EXPECT_EQ(t->seenInLateUpdate, 10);        // not yet within the frame
  EXPECT_EQ(b->Result()->vertexCount(), 30);  // but by its end
  EXPECT_EQ(b->Result()->version(), version + 1);

  // Many changes in one frame: one computation. No change: none.
  b->SetMode(FillingMode::Once);
  b->SetMode(FillingMode::StretchToInterval);
  spline->nodes[1]->SetPosition({0, 0, 9});
  StepFrames(3);
  // Two mode changes and a node move are answered by one computation in the first of the three
  // frames; with the earlier Repeat that makes 2 since the baseline.
  EXPECT_EQ(b->Result()->version(), version + 2);
  EXPECT_NEAR(RangeOfZ(*b->Result()).max, 9, 1e-3f);  // followed the node
}

TEST_F(MeshBenderTest, DirtiedInAnEndOfFrameRoutineStillComputesThatFrame) {
  Spline* spline = StraightSpline({7});
  MeshBender* b = NewBender();
  b->SetSource(SourceMesh(StripMesh(2, 4)));
  b->SetInterval(spline, 0, 0);
  StepFrame();
  struct Starter : engine::Behaviour {};
  auto* host = engine::CreateObject("host")->AddComponent<Starter>();
  int seenAfterWait = -1;
  // Bender and counter are passed as parameters, not captured: the lambda object is gone after
  // this statement while the routine is still suspended, so captures would dangle. The counter is
  // a reference to a local that outlives both frames.
  host->StartRoutine([](MeshBender* bender, int& seen) -> engine::Routine {
    co_await engine::EndOfFrame();
    bender->SetMode(FillingMode::Repeat);
    co_await engine::EndOfFrame();
    seen = bender->Result()->vertexCount();
  }(b, seenAfterWait));
  StepFrame();
  // The mode changed when the routine resumed at the end of this frame, so 30 vertices here mean
  // that dirt added that late is still handled before the frame is over.
  EXPECT_EQ(b->Result()->vertexCount(), 30);
  StepFrame();
  EXPECT_EQ(seenAfterWait, 30);
}

TEST_F(MeshBenderTest, AFailingBenderIsLoggedAndTheOthersStillCompute) {
  Spline* spline = StraightSpline({7});
  MeshBender* broken = NewBender("broken");
  // Repeating a source with no length cannot work.
  auto flat = std::make_shared<Mesh>();
  // Length is measured along x and all three vertices have x = 1, so it is 0 and no number of
  // copies could be worked out.
  flat->vertices = {{1, 0, 0}, {1, 0, 1}, {1, 1, 0}};
  flat->triangles = {0, 1, 2};
  broken->SetSource(SourceMesh(flat));
  broken->SetMode(FillingMode::Repeat);
  broken->SetInterval(spline, 0, 0);
  MeshBender* fine = NewBender("fine");
  fine->SetSource(SourceMesh(StripMesh(2, 4)));
  fine->SetInterval(spline, 0, 0);
  StepFrame();
  EXPECT_EQ(fine->Result()->vertexCount(), 10);
  EXPECT_EQ(errorCount(), 1);
  ASSERT_FALSE(logLines.empty());
  EXPECT_NE(logLines[0].text.find("cannot repeat a source mesh of no length"), std::string::npos) << logLines[0].text;
  EXPECT_NE(logLines[0].text.find("'broken'"), std::string::npos) << logLines[0].text;
  StepFrame();
  EXPECT_EQ(errorCount(), 1);  // not retried every frame
}

TEST_F(MeshBenderTest, SplineGoneOrCurveReplacedDoesNotReachADeadBender) {
  Spline* spline = StraightSpline({7});
  MeshBender* b = NewBender();
  b->SetSource(SourceMesh(StripMesh(2, 4)));
  b->SetInterval(spline->curves[0]);
  // Holds the curve so its listeners can still be counted after the bender is destroyed.
  std::shared_ptr<CubicBezierCurve> curve = spline->curves[0];
  StepFrame();
  engine::DestroyImmediate(b->gameObject());
  curve->n2->SetPosition({0, 0, 8});  // would call into the destroyed bender if it still listened
  EXPECT_EQ(curve->Changed.Count(), 1u);  // the spline only
  StepFrame();

  MeshBender* c = NewBender();
  c->SetSource(SourceMesh(StripMesh(2, 4)));
  c->SetInterval(spline, 0, 0);
  StepFrame();
  engine::DestroyImmediate(spline->gameObject());
  // Marks the bender dirty again, since a clean one would not compute and so would not notice the
  // missing spline.
  c->SetMode(FillingMode::Repeat);
  StepFrame();
  // A total of 1 also shows that the first half of the test logged no error.
  EXPECT_EQ(errorCount(), 1);
  EXPECT_NE(logLines.back().text.find("its spline is gone"), std::string::npos) << logLines.back().text;
}

}  // namespace
