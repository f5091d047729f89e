// The game played end to end, headless, through the same input path as a person.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/data/DataValue.h"
#include "tests/app/HeadlessRun.h"
#include "tests/support/EngineFixture.h"

using engine::DataValue;

namespace {

using PlayTest = HeadlessRun;

TEST_F(PlayTest, TheAutopilotWinsAllTwentyFourInOrderAndTheNextIsLocationTwelve) {
  // A stuck snake must not hold the suite for hours: the run stops at an hour of simulated time.
  ASSERT_EQ(Run({"--autoplay", "--play-levels", "25", "--seconds", "3600"}), 0);
  DataValue r = Report();
  DataValue results = r["results"];
  ASSERT_EQ(results.size(), 25u);
  double coins = 0;
  for (size_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    DataValue e = results[i];
    EXPECT_EQ(e["levelIndex"].AsInt(), static_cast<int>(i));
    EXPECT_EQ(e["result"].AsString(), "win");
    // The win screen pays levelMoney (10) for every segment left.
    EXPECT_DOUBLE_EQ(e["coinsWon"].AsNumber(), 10.0 * e["segments"].AsNumber());
    EXPECT_LE(e["segments"].AsNumber(), e["levelMaxSegments"].AsNumber());
    coins += e["coinsWon"].AsNumber();
  }
  // A saved index of 24 wraps to 24 / 2 - 1: the twenty-fifth level is the twelfth location.
  EXPECT_EQ(results[24]["levelIndex"].AsInt(), 11);
  coins += results[24]["coinsWon"].AsNumber();
  EXPECT_NEAR(r["store"]["playerMoney"].AsNumber(), coins, 1e-3);
}

TEST_F(PlayTest, PlayLevelsStopsOnceTheResultScreenIsUpAndTheCoinsArePaid) {
  ASSERT_EQ(Run({"--autoplay", "--play-levels", "1", "--seconds", "300"}), 0);
  DataValue r = Report();
  ASSERT_EQ(r["results"].size(), 1u);
  DataValue e = r["results"][0];
  EXPECT_EQ(e["result"].AsString(), "win");
  EXPECT_GT(e["coinsWon"].AsNumber(), 0);
  EXPECT_NEAR(r["store"]["playerMoney"].AsNumber(), e["coinsWon"].AsNumber(), 1e-3);
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1);
  EXPECT_EQ(r["state"].AsString(), "GameOver");
  // Stopped at the win screen: no next level was asked for.
  int loads = 0;
  for (size_t i = 0; i < r["events"].size(); ++i) loads += r["events"][i]["name"].AsString() == "OnNewSceneLoaded";
  EXPECT_EQ(loads, 1);
  // The analytics heard the level start and complete, under the location's name.
  ASSERT_EQ(r["analytics"].size(), 2u);
  EXPECT_EQ(r["analytics"][0]["status"].AsString(), "start");
  EXPECT_EQ(r["analytics"][1]["status"].AsString(), "complete");
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(r["analytics"][i]["progression"].AsString(), "Location01");
}

TEST_F(PlayTest, ThePeopleByTheTrackAreKnockedFlyingAndGetUpAgainWhereTheyLand) {
  // Location 9 has people standing and cheering by the road and a walker crossing it.
  ASSERT_EQ(Run({"--level", "9", "--autoplay", "--play-levels", "1", "--seconds", "300"}), 0);
  DataValue r = Report();
  ASSERT_EQ(r["results"].size(), 1u);
  EXPECT_EQ(r["results"][0]["result"].AsString(), "win");
  EXPECT_EQ(r["errors"].size(), 0u);
  DataValue characters = r["characters"];
  std::map<std::string, int> down, up;
  std::map<std::string, std::string> last;
  for (size_t i = 0; i < characters.size(); ++i) {
    DataValue c = characters[i];
    const std::string who = c["character"].AsString(), what = c["what"].AsString();
    SCOPED_TRACE(who + " " + what + " at frame " + std::to_string(c["frame"].AsInt()));
    for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(c["at"][k].AsNumber()));
    if (what == "knockedDown") {
      EXPECT_NE(last[who], "knockedDown") << "a fallen character is dead to further hits";
      EXPECT_GE(c["speed"].AsNumber(), 2.0) << "slower bodies only brush past";
      ++down[who];
    } else if (what == "stoodUp") {
      EXPECT_EQ(last[who], "knockedDown");
      EXPECT_NEAR(c["at"][1].AsNumber(), 0, 1.0) << "on the road, not in the air";
      ++up[who];
    }
    last[who] = what;
  }
  EXPECT_GE(down.size(), 3u) << "the snake runs into most of them";
  EXPECT_GT(down.count("Walker"), 0u);
  int stoodUp = 0;
  for (auto& [who, n] : up) stoodUp += n;
  EXPECT_GE(stoodUp, 2);
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(r["snake"]["head"][k].AsNumber()));
}

TEST_F(PlayTest, ASnakeNeverThinnedLosesTheThirdLocation) {
  std::ofstream(Path("in.txt")) << "# tap to play, then never touch again\n0.5 tap\n";
  ASSERT_EQ(Run({"--level", "3", "--input", Path("in.txt"), "--play-levels", "1", "--seconds", "200"}), 0);
  DataValue r = Report();
  ASSERT_EQ(r["results"].size(), 1u);
  EXPECT_EQ(r["results"][0]["result"].AsString(), "lose");
  EXPECT_EQ(r["results"][0]["levelIndex"].AsInt(), 2);
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 2);  // unchanged by a loss
  EXPECT_LT(r["simSeconds"].AsNumber(), 199.0);             // stopped at the lose screen, not by the limit
  ASSERT_EQ(r["analytics"].size(), 2u);
  EXPECT_EQ(r["analytics"][0]["status"].AsString(), "start");
  EXPECT_EQ(r["analytics"][1]["status"].AsString(), "fail");
  EXPECT_EQ(r["analytics"][1]["progression"].AsString(), "Location03");
}

}  // namespace
