// The snake on a test track: tapped, it follows the main spline to its end and wins once; the
// body follows through the curves without a joint tearing or jittering; the head never leaves
// the road; and a narrow piece lets a thin snake through untouched while a fat one scrapes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "game/core/EventsController.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

// Distance between the two ends of a hinge (its anchor on this body, its connected anchor on the
// other), metres: 0 while the joint holds.
float JointGap(const engine::HingeJoint& j) {
  const engine::RigidBody* other = j.connectedBody();
  if (!other) return 0;
  Vector3 a = j.transform()->TransformPoint(j.anchor());
  Vector3 b = other->transform()->TransformPoint(j.connectedAnchor());
  return glm::distance(a, b);
}

struct Size {
  const char* what;
  bool held;  // the touch area held: thin
};

class SnakeRunTest : public SnakeFixture, public testing::WithParamInterface<Size> {};

TEST_P(SnakeRunTest, TappedSnakeFollowsTheSplineToItsEndAndWinsOnce) {
  const Size& k = GetParam();
  fps = 50;  // one physics step a frame, so that joint angles can be compared step by step
  Spline* track = BuildCurvyTrack();
  SnakeController* snake = SpawnSnake();
  ASSERT_TRUE(snake);
  StepSeconds(1.5f);  // settled on the road before the tap
  playRect->pressed = k.held;
  StepSeconds(0.5f);
  raised.clear();
  Tap();

  float lastDistance = 0, worstHead = 0, worstBody = 0, worstGap = 0, worstAngle = 0, lowest = 10, highest = -10;
  int frames = 0;
  std::vector<std::vector<float>> angles;
  while (CoreController::gameState == EGameState::Game && frames < 60 * 40) {
    StepFrame();
    ++frames;
    EXPECT_GE(snake->curDistanceInCurv, lastDistance) << "frame " << frames;
    lastDistance = snake->curDistanceInCurv;
    Vector3 head = snake->transform()->position();
    worstHead = std::max(worstHead, OffTrack(*track, head));
    lowest = std::min(lowest, head.y);
    highest = std::max(highest, head.y);
    angles.emplace_back();
    for (S_Fragment* f : Segments()) {
      worstBody = std::max(worstBody, OffTrack(*track, f->transform()->position()));
      if (f->hingedJoint && f->hingedJoint->connectedBody()) {
        angles.back().push_back(f->hingedJoint->angle());
        worstGap = std::max(worstGap, JointGap(*f->hingedJoint));
        worstAngle = std::max(worstAngle, std::abs(f->hingedJoint->angle()));
      }
    }
  }
  // Jitter: how sharply a joint's angle changes direction from frame to frame, degrees.
  float jitter = 0;
  for (size_t t = 2; t < angles.size(); ++t)
    for (size_t j = 0; j < angles[t].size() && j < angles[t - 1].size() && j < angles[t - 2].size(); ++j)
      jitter = std::max(jitter, std::abs(angles[t][j] - 2 * angles[t - 1][j] + angles[t - 2][j]));
  std::printf("[%s] %d steps; off the centre line: head %.2f m, body %.2f m; joints: gap %.3f m, angle %.1f deg, "
              "jitter %.2f deg; head y %.2f..%.2f m\n",
              k.what, frames, worstHead, worstBody, worstGap, worstAngle, jitter, lowest, highest);
  EXPECT_EQ(CoreController::gameState, EGameState::GameOver);
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_GE(snake->curDistanceInCurv + 1, track->Length);
  EXPECT_LT(worstHead, kRoadWidth / 2 - 0.45f) << "the head left the road";
  EXPECT_LT(worstBody, kRoadWidth / 2 - 0.45f) << "the body left the road";
  EXPECT_LT(worstGap, 0.05f) << "a joint came apart";
  EXPECT_LT(worstAngle, 11.0f) << "a joint went past its limit";
  EXPECT_LT(jitter, 3.0f) << "a joint shakes";
  EXPECT_GT(lowest, 0.1f);
  EXPECT_LT(highest, 1.0f);
  StepSeconds(1);
  EXPECT_EQ(Raised("OnGameOver"), 1) << "won again";
}

INSTANTIATE_TEST_SUITE_P(BothSizes, SnakeRunTest, testing::Values(Size{"fat", false}, Size{"thin", true}),
                         [](const testing::TestParamInfo<Size>& i) { return std::string(i.param.what); });


class SnakeSpawnTest : public SnakeFixture {};

// The builder lays new segments two mesh depths apart (some on top of each other) while the
// joints' rest pose is the touching reference layout: the chain snaps together in its first
// steps. That must close every joint within a few tenths of a second, keep the snake on the
// road, and leave it at rest.
TEST_F(SnakeSpawnTest, NewSnakeClosesUpAndSettles) {
  Spline* track = BuildCurvyTrack();
  SnakeController* snake = SpawnSnake();
  ASSERT_TRUE(snake);
  float fastest = 0, lowest = 10, highest = -10, widest = 0;
  for (int f = 0; f < 90; ++f) {
    StepFrame();
    for (S_Fragment* s : Segments()) {
      fastest = std::max(fastest, glm::length(s->body->velocity()));
      Vector3 p = s->transform()->position();
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
      widest = std::max(widest, OffTrack(*track, p));
      if (f == 18 && s->hingedJoint && s->hingedJoint->connectedBody()) {
        EXPECT_LT(JointGap(*s->hingedJoint), 0.02f) << "not closed after 0.3 s";
      }
    }
  }
  std::printf("settling: fastest %.2f m/s, y %.2f..%.2f, %.3f m off the centre line\n", fastest, lowest, highest, widest);
  EXPECT_GT(lowest, 0.2f);
  EXPECT_LT(highest, 0.6f);
  EXPECT_LT(widest, 0.01f);
  for (S_Fragment* s : Segments()) {
    SCOPED_TRACE(s->name());
    EXPECT_LT(glm::length(s->body->velocity()), 0.05f);
    if (s->hingedJoint && s->hingedJoint->connectedBody()) {
      EXPECT_LT(JointGap(*s->hingedJoint), 0.02f);
    }
  }
}


// Counts the snake's touches on the object it sits on.
class TouchCounter : public engine::Behaviour {
 public:
  int touches = 0;
  void OnCollisionEnter(const engine::Collision& c) override {
    if (c.gameObject && c.gameObject->GetComponent<S_Fragment>()) ++touches;
  }
};

struct NarrowCase {
  const char* what;
  bool held;
  bool expectScrape;
};

class SnakeNarrowTest : public SnakeFixture, public testing::WithParamInterface<NarrowCase> {};

// A narrow piece 1.2 m wide between walls tagged "Narrow", on a straight road.
TEST_P(SnakeNarrowTest, ThinPassesANarrowPieceUntouchedAndFatScrapesIt) {
  const NarrowCase& k = GetParam();
  Spline* track = BuildTrack({{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 36}, {0, 0, 46}}});
  const float halfGap = 0.6f, start = 10, end = 18;
  std::vector<TouchCounter*> walls;
  for (float side : {-1.0f, 1.0f}) {
    SceneObject* w = StaticBox("Narrow wall", Vector3(side * (halfGap + 0.1f), kWallHeight / 2, (start + end) / 2),
                               Vector3(0.2f, kWallHeight, end - start), engine::Color(0.8f, 0.4f, 0.3f, 1), "Narrow");
    walls.push_back(w->AddComponent<TouchCounter>());
  }
  SnakeController* snake = SpawnSnake();
  ASSERT_TRUE(snake);
  StepSeconds(1.5f);
  playRect->pressed = k.held;
  StepSeconds(0.5f);
  Tap();
  const size_t before = Segments().size();
  float worst = 0;
  while (snake->transform()->position().z < end + 4 && CoreController::gameState == EGameState::Game &&
         runtime().time().realTime < 30)
    StepFrame();
  for (S_Fragment* f : Segments()) worst = std::max(worst, std::abs(f->transform()->position().x));
  StepSeconds(1);  // removals under way finish
  const int touches = walls[0]->touches + walls[1]->touches;
  const size_t lost = before - Segments().size();
  std::printf("[%s] wall touches %d, segments lost %zu, widest %.2f m off the centre line\n", k.what, touches, lost, worst);
  if (k.expectScrape) {
    EXPECT_GT(touches, 0);
    EXPECT_GE(lost, 1u);
  } else {
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(lost, 0u);
    EXPECT_GT(snake->transform()->position().z, end + 4) << "did not get through";
  }
  (void)track;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SnakeNarrowTest,
                         testing::Values(NarrowCase{"thin", true, false}, NarrowCase{"fat", false, true}),
                         [](const testing::TestParamInfo<NarrowCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace snaketest
