// Desktop play through the shipped executable, headless: the pause screen stops every clock of
// the game, the keyboard alone plays (Enter presses the screen's control, Space held thins), and
// the debug W key wins through the whole win flow.
#include <fstream>

#include "tests/app/HeadlessRun.h"

namespace {

using engine::DataValue;

class DesktopPlayTest : public HeadlessRun {
 protected:
  DataValue Play(const std::string& timeline, std::vector<std::string> args) {
    std::ofstream(Path("in.txt")) << timeline;
    args.insert(args.begin(), {"--input", Path("in.txt")});
    EXPECT_EQ(Run(args), 0);
    return Report();
  }
};

TEST_F(DesktopPlayTest, APausedSecondChangesNothingInTheGame) {
  // Paused from 3 s to 4 s of a 6 s run: the game must stand exactly where an unpaused 5 s run stands.
  DataValue paused = Play("0.5 tap\n3 key Escape\n4 key Escape\n", {"--level", "1", "--seconds", "6"});
  saveFolder = "save2";
  DataValue straight = Play("0.5 tap\n", {"--level", "1", "--seconds", "5"});
  EXPECT_NEAR(paused["gameSeconds"].AsNumber(), 5.0, 1e-6);
  EXPECT_NEAR(paused["simSeconds"].AsNumber(), 5.0, 1e-6) << "real-time waits ran on while paused";
  ASSERT_TRUE(paused.Has("snake") && straight.Has("snake"));
  EXPECT_EQ(paused["snake"]["distance"].AsNumber(), straight["snake"]["distance"].AsNumber());
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(paused["snake"]["head"][i].AsNumber(), straight["snake"]["head"][i].AsNumber()) << "axis " << i;
  EXPECT_EQ(paused["state"].AsString(), "Game");
}

TEST_F(DesktopPlayTest, SpaceHeldThinsTheSnakeAndLettingGoSwellsIt) {
  DataValue held = Play("0.5 key Return\n1 keydown Space\n", {"--level", "1", "--seconds", "3"});
  EXPECT_EQ(held["state"].AsString(), "Game") << "Enter did not press tap to play";
  EXPECT_FALSE(held["snake"]["isLarge"].AsBool());
  saveFolder = "save2";
  DataValue released = Play("0.5 key Return\n1 keydown Space\n2 keyup Space\n", {"--level", "1", "--seconds", "3"});
  EXPECT_TRUE(released["snake"]["isLarge"].AsBool());
}

TEST_F(DesktopPlayTest, TheKeyboardAloneWinsTheFirstLocation) {
  // Space held through the first location's two narrow stretches.
  DataValue r = Play("0.5 key Return\n6.5 keydown Space\n9.4 keyup Space\n18.3 keydown Space\n22.9 keyup Space\n",
                     {"--level", "1", "--play-levels", "1", "--seconds", "120"});
  ASSERT_EQ(r["results"].size(), 1u);
  EXPECT_EQ(r["results"][0]["result"].AsString(), "win");
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1);
}

TEST_F(DesktopPlayTest, DebugWWinsThroughTheWinScreen) {
  DataValue r = Play("0.5 key Return\n3 key W\n", {"--level", "2", "--play-levels", "1", "--seconds", "60"});
  ASSERT_EQ(r["results"].size(), 1u);
  EXPECT_EQ(r["results"][0]["result"].AsString(), "win");
  EXPECT_GT(r["results"][0]["coinsWon"].AsNumber(), 0) << "the win screen never paid";
  EXPECT_LT(r["simSeconds"].AsNumber(), 59.0);
}

}  // namespace
