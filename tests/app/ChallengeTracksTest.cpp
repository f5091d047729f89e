// The autopilot wins the challenge tracks of ten seeds, played headless as a player starts them
// (--challenge SEED): each win keeps the seed's best in the settings store and leaves the level
// index where it was; after the win the game goes back to the saved level. The tap-to-play
// screen's control starts the day's track.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <vector>
#include <string>

#include "engine/data/DataValue.h"
#include "game/core/ChallengeMode.h"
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

// The tap-to-play screen's challenge control, where a player finds it: today's track, then back.
TEST_F(HeadlessRun, TheChallengeButtonPlaysTodaysTrackAndLeadsBackToTheLevels) {
  std::ofstream(Path("taps.txt")) << "# the challenge control (UI reference pixels), twice\n1 tap 540 476\n2.5 tap 540 476\n";
  ASSERT_EQ(Run({"--input", Path("taps.txt"), "--seconds", "4"}), 0);
  DataValue levels = Report()["levels"];
  std::vector<std::string> names;
  for (size_t i = 0; i < levels.size(); ++i)
    if (names.empty() || names.back() != levels[i]["levelName"].AsString()) names.push_back(levels[i]["levelName"].AsString());
  const std::vector<std::string> expected = {"Location01", "Challenge " + std::to_string(ChallengeMode::TodaySeed()),
                                             "Location01"};
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(ChallengeMode::active());
}

}  // namespace
