// A level that stops making progress ends a --play-levels run with an error; one that is only
// long, or waits on its screens while things happen, does not.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/ProgressWatch.h"
#include "tests/app/HeadlessRun.h"

namespace {

struct Frame {
  double t;
  long level;
  int state;
  double distance;
};
struct WatchCase {
  const char* name;
  std::vector<Frame> frames;  // observed in order; the watch's limit is 10 s
  bool stalled;               // after the last frame
};
std::ostream& operator<<(std::ostream& os, const WatchCase& c) { return os << c.name; }

class ProgressWatchCase : public ::testing::TestWithParam<WatchCase> {};

TEST_P(ProgressWatchCase, StallsOnlyWhenNothingMovesForTheLimit) {
  ProgressWatch w(10);
  for (const Frame& f : GetParam().frames) w.Observe(f.t, f.level, f.state, f.distance);
  EXPECT_EQ(w.stalled(), GetParam().stalled) << "quiet for " << w.quietSeconds() << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgressWatchCase,
    ::testing::Values(
        WatchCase{"SnakeRunningOn", {{0, 1, 1, 0}, {9, 1, 1, 40}, {18, 1, 1, 80}, {27, 1, 1, 120}}, false},
        WatchCase{"SnakeStuckInGame", {{0, 1, 1, 0}, {5, 1, 1, 30}, {10, 1, 1, 30.02}, {15.1, 1, 1, 30.04}}, true},
        WatchCase{"KnockedBackThenBackToItsBest", {{0, 1, 1, 50}, {6, 1, 1, 40}, {12, 1, 1, 50}, {16, 1, 1, 50.01}}, true},
        WatchCase{"KnockedBackThenPastItsBest", {{0, 1, 1, 50}, {6, 1, 1, 40}, {9, 1, 1, 51}, {18, 1, 1, 51}}, false},
        WatchCase{"WaitingInMenuWithNobodyPlaying", {{0, 1, 0, 0}, {5, 1, 0, 0}, {10, 1, 0, 0}}, true},
        WatchCase{"WonThenTheNextScene", {{0, 1, 1, 80}, {8, 1, 2, 80}, {16, 2, 0, 0}, {24, 2, 1, 0}, {33, 2, 1, 30}}, false},
        WatchCase{"ANewSceneCountsTheDistanceAfresh", {{0, 1, 1, 80}, {5, 2, 0, 0}, {9, 3, 1, 0}, {18, 3, 1, 20}}, false},
        WatchCase{"JustUnderTheLimit", {{0, 1, 1, 5}, {9.99, 1, 1, 5}}, false}),
    [](const ::testing::TestParamInfo<WatchCase>& i) { return std::string(i.param.name); });

using StallRun = HeadlessRun;

TEST_F(StallRun, ALevelNobodyPlaysEndsThePlayLevelsRunWithAnError) {
  // Nobody taps to play: before, this ran an hour of simulated time and ended as a success.
  EXPECT_EQ(Run({"--play-levels", "1"}), 1);
  engine::DataValue r = Report();
  EXPECT_LT(r["simSeconds"].AsNumber(), 120.0);
  ASSERT_EQ(r["errors"].size(), 1u);
  EXPECT_NE(r["errors"][0].AsString().find("Level 1 Location01: no progress for 60"), std::string::npos)
      << r["errors"][0].AsString();
  EXPECT_EQ(r["results"].size(), 0u);
}

}  // namespace
