// The autopilot wins the challenge tracks of ten seeds, played headless as a player starts them
// (--challenge SEED): each win keeps the seed's best in the settings store and leaves the level
// index where it was; after the win the game goes back to the saved level.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/data/DataValue.h"
#include "tests/app/HeadlessRun.h"

using engine::DataValue;

namespace {

struct Seed {
  const char* name;
  int seed;
};
void PrintTo(const Seed& s, std::ostream* os) { *os << "--challenge " << s.seed; }

class ChallengeTracks : public HeadlessRun, public ::testing::WithParamInterface<Seed> {};

TEST_P(ChallengeTracks, AutopilotWinsAndTheBestIsKept) {
  const std::string seed = std::to_string(GetParam().seed);
  ASSERT_EQ(Run({"--challenge", seed, "--autoplay", "--play-levels", "1"}), 0);
  DataValue r = Report();
  ASSERT_EQ(r["results"].size(), 1u);
  const DataValue result = r["results"][0];
  EXPECT_EQ(result["levelName"].AsString(), "Challenge " + seed);
  EXPECT_EQ(result["result"].AsString(), "win");
  EXPECT_EQ(r["store"]["ChallengeBestSegments_" + seed].AsInt(), result["segments"].AsInt());
  EXPECT_GT(r["store"]["ChallengeBestTime_" + seed].AsFloat(), 10.0f);
  EXPECT_FALSE(r["store"].Has("current_scene_index")) << "a challenge moved the level on";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChallengeTracks,
                         ::testing::Values(Seed{"Dec24", 20261224}, Seed{"Dec25", 20261225}, Seed{"Dec26", 20261226},
                                           Seed{"Dec27", 20261227}, Seed{"Dec28", 20261228}, Seed{"Dec29", 20261229},
                                           Seed{"Dec30", 20261230}, Seed{"Dec31", 20261231}, Seed{"Jan01", 20270101},
                                           Seed{"Jan02", 20270102}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, AfterAChallengeWinTheSavedLevelComesBack) {
  ASSERT_EQ(Run({"--level", "3", "--challenge", "20261228", "--autoplay", "--play-levels", "2"}), 0);
  DataValue r = Report();
  ASSERT_EQ(r["results"].size(), 2u);
  EXPECT_EQ(r["results"][0]["levelName"].AsString(), "Challenge 20261228");
  EXPECT_EQ(r["results"][0]["result"].AsString(), "win");
  EXPECT_EQ(r["results"][1]["levelName"].AsString(), "Location03");
  EXPECT_EQ(r["results"][1]["levelIndex"].AsInt(), 2);
}

}  // namespace
