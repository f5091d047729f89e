// A level plays the same whether it is the session's first or comes after others: the physics
// world, the step clock, the random generator, the snake's weave and the autopilot start afresh
// at each scene load. The autopilot plays a level alone and again as the last of a run of levels;
// the result, the seconds it took and the snake's end pose must agree to the bit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/app/HeadlessRun.h"

namespace {

struct LateLevel {
  const char* name;
  int level;   // 1-based
  int before;  // levels played before it in the same session
};
void PrintTo(const LateLevel& c, std::ostream* os) {
  *os << c.name << " (level " << c.level << " after " << c.before << ")";
}

class SessionHistory : public HeadlessRun, public ::testing::WithParamInterface<LateLevel> {
 protected:
  // The last level's entry of an autopilot run of `count` levels from `first`, in a fresh save.
  engine::DataValue LastLevelOf(const std::string& save, int first, int count) {
    saveFolder = save;
    EXPECT_EQ(Run({"--level", std::to_string(first), "--autoplay", "--play-levels", std::to_string(count)}), 0);
    engine::DataValue results = Report()["results"];
    EXPECT_EQ(results.size(), static_cast<size_t>(count));
    return results.size() == static_cast<size_t>(count) ? results[static_cast<size_t>(count - 1)] : engine::DataValue();
  }
};

TEST_P(SessionHistory, PlaysALevelAsItPlaysAlone) {
  const LateLevel& c = GetParam();
  const engine::DataValue alone = LastLevelOf("alone", c.level, 1);
  const engine::DataValue late = LastLevelOf("late", c.level - c.before, c.before + 1);
  ASSERT_TRUE(alone.isObject() && late.isObject());
  EXPECT_EQ(late["levelName"].AsString(), alone["levelName"].AsString());
  EXPECT_EQ(late["result"].AsString(), alone["result"].AsString());
  EXPECT_EQ(late["segments"].AsNumber(), alone["segments"].AsNumber());
  EXPECT_EQ(late["coinsWon"].AsNumber(), alone["coinsWon"].AsNumber());
  EXPECT_EQ(late["simSeconds"].AsNumber(), alone["simSeconds"].AsNumber()) << "the level took another number of frames";
  EXPECT_EQ(late["endPose"].AsString(), alone["endPose"].AsString()) << "the snake ended in another pose";
}

INSTANTIATE_TEST_SUITE_P(Locations, SessionHistory,
                         ::testing::Values(LateLevel{"SecondAfterTwelve", 13, 1}, LateLevel{"ThirdAfterTwelveAndThirteen", 14, 2},
                                           LateLevel{"SecondAfterNineteen", 20, 1}),
                         [](const ::testing::TestParamInfo<LateLevel>& i) { return std::string(i.param.name); });

}  // namespace
