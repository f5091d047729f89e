// A snake stays on its road and keeps moving, 25 segments or 300. A long one is where it goes
// wrong: swelling lengthens every segment, and a body pushed apart from within against the road's
// friction folds from wall to wall; and a head that alone hauls 300 segments, its push beyond the
// speed cap taken back, crawls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

struct LongRun {
  const char* name;
  int segments;
  bool held;  // thin
};

void PrintTo(const LongRun& r, std::ostream* os) { *os << r.name << " (" << r.segments << " segments)"; }

class LongSnakeTest : public SnakeFixture, public testing::WithParamInterface<LongRun> {};

TEST_P(LongSnakeTest, StaysOnTheRoadThroughAStraightAndABend) {
  const LongRun& k = GetParam();
  fps = 50;
  // A straight long enough to hold the whole body behind the head, then a bend right and back.
  const float start = 0.62f * static_cast<float>(k.segments) + 10;
  Spline* track = BuildTrack({{{0, 0, 0}, {0, 0, 10}},
                              {{0, 0, start + 20}, {0, 0, start + 30}},
                              {{12, 0, start + 45}, {16, 0, start + 50}},
                              {{24, 0, start + 65}, {24, 0, start + 75}}});
  SnakeController* snake =
      SpawnSnake(Vector3(0, 0.3f, start), "{\"startSegmentsCount\": " + std::to_string(k.segments) + "}");
  ASSERT_TRUE(snake);
  StepSeconds(1.5f);
  playRect->pressed = k.held;
  StepSeconds(0.5f);
  Tap();
  StepFrame();  // the first step places the running distance
  const float from = snake->curDistanceInCurv;
  float worstHead = 0, worstBody = 0, lowest = 10;
  for (int frame = 0; frame < 50 * 14 && CoreController::gameState == EGameState::Game; ++frame) {
    StepFrame();
    worstHead = std::max(worstHead, OffTrack(*track, snake->transform()->position()));
    if (frame % 10 != 0) continue;
    for (S_Fragment* f : Segments()) {
      worstBody = std::max(worstBody, OffTrack(*track, f->transform()->position()));
      lowest = std::min(lowest, f->transform()->position().y);
    }
  }
  std::printf("[%s] ran %.1f m; off the centre line: head %.2f m, body %.2f m; lowest %.2f m\n", k.name,
              snake->curDistanceInCurv - from, worstHead, worstBody, lowest);
  EXPECT_GT(snake->curDistanceInCurv - from, 40.0f) << "the snake hardly moved";
  // A fat segment against a wall has its centre 0.45 m inside it; past the wall line it is off.
  EXPECT_LT(worstHead, kRoadWidth / 2 - 0.45f) << "the head left the road";
  EXPECT_LT(worstBody, kRoadWidth / 2) << "the body left the road";
  EXPECT_GT(lowest, 0.1f) << "a segment fell off the road";
}

auto CaseName = [](const testing::TestParamInfo<LongRun>& i) { return std::string(i.param.name); };
INSTANTIATE_TEST_SUITE_P(Lengths, LongSnakeTest,
                         testing::Values(LongRun{"fat25", 25, false}, LongRun{"thin25", 25, true},
                                         LongRun{"fat300", 300, false}, LongRun{"thin300", 300, true}),
                         CaseName);

}  // namespace
}  // namespace snaketest
