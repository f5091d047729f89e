/*
 * Runs the game headless with command-line options, then checks the exit status and the report
 * that run left behind, so Report is read after Run. Where the wording of an error matters, the
 * tests call CommandLine::Parse or InputTimeline::Parse directly and search the exception's text.
 * The asset tests build small broken folders and expect status 3, apart from status 2 for bad
 * usage and 0 for success.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/InputTimeline.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataValue.h"
#include "tests/app/HeadlessRun.h"
#include "tests/support/EngineFixture.h"

using engine::DataValue;

namespace {

class AppRunTest : public HeadlessRun {
 protected:
  // Names in the order the report lists them, so comparing the whole vector checks order and count
  // and catches extra events.
  std::vector<std::string> EventNames(const DataValue& r) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < r["events"].size(); ++i) out.push_back(r["events"][i]["name"].AsString());
    return out;
  }
  // The temporary stream is destroyed at the end of the statement, which closes the file before a
  // later Run reads it.
  void WriteInput(const std::string& text) { std::ofstream(Path("in.txt")) << text; }
};

TEST_F(AppRunTest, TwoSecondsFromAnEmptySaveFolder) {
  ASSERT_EQ(Run({"--seconds", "2"}), 0);
  DataValue r = Report();
  // Two seconds at 60 frames a second, the rate this run gets without --fps.
  EXPECT_EQ(r["frames"].AsInt(), 120);
  EXPECT_NEAR(r["simSeconds"].AsNumber(), 2.0, 1e-4);
  EXPECT_EQ(r["state"].AsString(), "Menu");
  // One scene load counts as one game played; the reload test below expects 2.
  EXPECT_EQ(r["store"]["games_played"].AsInt(), 1);
  EXPECT_EQ(EventNames(r), (std::vector<std::string>{"OnNewSceneLoaded"}));
  EXPECT_EQ(r["errors"].size(), 0u);
}

TEST_F(AppRunTest, KeyWWinsOnceAndKeyRReloadsWithoutGameOver) {
  // The comment and the blank line must be skipped by the timeline parser, leaving two key presses
  // half a second apart.
  WriteInput("# win, then restart\n0.5 key W\n\n1.0 key R\n");
  ASSERT_EQ(Run({"--seconds", "2", "--input", Path("in.txt")}), 0);
  DataValue r = Report();
  // The win pays its coins at once, before any win screen.
  EXPECT_EQ(EventNames(r),
            (std::vector<std::string>{"OnNewSceneLoaded", "OnGameOver", "OnMoneyChangeValue", "OnNewSceneLoaded"}));
  EXPECT_EQ(r["events"][1]["arg"].AsString(), "Win");
  // The tolerance is a little over one frame (1/60 s, about 0.0167), since a key takes effect on a
  // frame and not at an exact time.
  EXPECT_NEAR(r["events"][1]["t"].AsNumber(), 0.5, 0.02);
  // The win at 0.5 s moves the index from 0 to 1, and the reload must keep it there.
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1);
  EXPECT_EQ(r["store"]["games_played"].AsInt(), 2);
  EXPECT_EQ(r["state"].AsString(), "Menu");
}

TEST_F(AppRunTest, SetWritesTheTypeTheGameStoresUnderTheKey) {
  // One frame is enough, because the values only have to travel from the options to the store in
  // the report.
  ASSERT_EQ(Run({"--frames", "1", "--set", "playerMoney=5", "--set", "current_scene_index=3", "--set",
                 "Location01_maxScore=7", "--set", "Quality=2"}),
            0);
  DataValue r = Report();
  EXPECT_TRUE(r["store"]["playerMoney"].isNumber());
  EXPECT_FLOAT_EQ(r["store"]["playerMoney"].AsFloat(), 5.0f);
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 3);
  EXPECT_EQ(r["store"]["Location01_maxScore"].AsInt(), 7);
  EXPECT_EQ(r["store"]["Quality"].AsInt(), 2);
  // A key the game does not know, or a value its key cannot hold, is bad usage naming the keys.
  for (const char* bad : {"games_played=lots", "custom=1.5", "name=Змея", "Music=0.5", "playerMoney=inf"}) {
    // Parse is called directly instead of through Run, which gives only an exit status, so that
    // the message can be examined.
    std::vector<std::string> args = {"serpent", "--set", bad};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    try {
      CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
      ADD_FAILURE() << "accepted --set " << bad;
    } catch (const std::invalid_argument& e) {
      // The text must go on to list the keys, beginning with current_scene_index.
      EXPECT_NE(std::string(e.what()).find("known keys: current_scene_index"), std::string::npos) << e.what();
    }
  }
}

// Arguments without the program name, and a piece of text the error message must contain.
struct UsageCase {
  std::vector<std::string> args;
  const char* fragment;
};

TEST_F(AppRunTest, BadUsageIsExitStatusTwo) {
  const UsageCase cases[] = {
      {{"--frames", "-1"}, "--frames"},
      {{"--seconds", "soon"}, "--seconds"},
      {{"--frames", "2", "--seconds", "1"}, "exclude"},
      {{"--set", "=3"}, "KEY=VALUE"},
      {{"--what"}, "unknown option"},
  };
  for (auto& c : cases) {
    std::vector<std::string> all = {"serpent"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in all, so they are taken only once the vector has its
    // final size.
    for (auto& a : all) argv.push_back(a.data());
    try {
      CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
      ADD_FAILURE() << "accepted " << c.fragment;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  // The first line is valid and the second has an unknown action, so a bad input file also ends in
  // the usage status.
  WriteInput("0.5 key W\n1 fly\n");
  EXPECT_EQ(Run({"--input", Path("in.txt")}), 2);
}

TEST(InputTimelineTest, ParsesActionsAndNamesTheBadLine) {
  InputTimeline t = InputTimeline::Parse("1 tap 100 200\n0.5 press\n2 release # done\n3 key left shift\n", "f");
  // Four lines give five actions because a tap expands into a press and a release: 0.5 press, 1
  // press, 1.05 release, 2 release, 3 key.
  ASSERT_EQ(t.actions().size(), 5u);
  EXPECT_DOUBLE_EQ(t.actions()[0].time, 0.5);  // sorted by time
  EXPECT_FALSE(t.actions()[0].hasPoint);
  EXPECT_EQ(t.actions()[1].point, engine::Vector2(100, 200));
  EXPECT_DOUBLE_EQ(t.actions()[2].time, 1.05);  // the tap's release
  // Each message starts with the name given to Parse and a line number counted from 1. Blank lines
  // count too, so the unknown key after two line breaks is reported at f:3.
  const std::pair<const char*, const char*> bad[] = {
      {"x press", "f:1: expected a time"},
      {"1 press 10", "f:1: expected the y"},
      {"\n\n1 key Nope", "f:3: unknown key 'Nope'"},
      {"1 release now", "f:1: unexpected 'now'"},
      {"-1 press", "f:1: expected a time"},
  };
  for (auto& [text, msg] : bad) {
    try {
      InputTimeline::Parse(text, "f");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(msg), std::string::npos) << e.what();
    }
  }
}

TEST_F(AppRunTest, CheckAssetsPassesOnWhatShipsAndFailsOnABrokenFolder) {
  std::vector<std::string> ok = {"serpent", "--check-assets"};
  std::vector<char*> argv;
  for (auto& a : ok) argv.push_back(a.data());
  // The count 2 matches the two strings in ok; no assets folder is given, so the default one is
  // checked.
  EXPECT_EQ(GameApp(CommandLine::Parse(2, argv.data())).Run(), 0);
  auto bad = dir.path() / "assets";
  std::filesystem::create_directories(bad);
  // Two separate mistakes, text where the timestep needs a number and an unknown component type;
  // the status alone does not tell which was found.
  std::ofstream(bad / "project.json") << R"({"firstScene": "Game", "fixedTimestep": "fast"})";
  std::ofstream(bad / "x.template.json") << R"({"components": [{"type": "Nope"}]})";
  AppOptions o;
  o.checkAssets = true;
  o.assetsDir = bad.string();
  EXPECT_EQ(GameApp(o).Run(), 3);
}

TEST_F(AppRunTest, CheckAssetsReportsEveryFileWhateverWentWrongWithIt) {
  // A loader failing with something other than a data error, a file the walk cannot look at
  // (a symlink loop), and plain bad data: each is reported with its file, and the check goes on.
  engine::AssetDatabase::RegisterExtension(".failingloader", [](const std::filesystem::path&, const std::string&)
                                                                 -> std::shared_ptr<engine::Asset> {
    // A plain runtime_error carries no position inside the file, so the report is expected to show
    // the root, "/".
    throw std::runtime_error("the decoder gave up");
  });
  auto bad = dir.path() / "assets";
  std::filesystem::create_directories(bad / "sub");
  std::ofstream(bad / "project.json") << R"({"firstScene": "Game"})";
  std::ofstream(bad / "a.failingloader") << "x";
  // The target is relative to the link's own folder, so the link points to itself and can never be
  // resolved.
  std::filesystem::create_symlink("loop.json", bad / "sub" / "loop.json");
  std::ofstream(bad / "z.asset.json") << R"({"type": "Nope"})";
  AppOptions o;
  o.checkAssets = true;
  o.assetsDir = bad.string();
  ::testing::internal::CaptureStderr();
  const int status = GameApp(o).Run();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 3);
  EXPECT_NE(err.find("a.failingloader: /: the decoder gave up"), std::string::npos) << err;
  EXPECT_NE(err.find("sub/loop.json: cannot read the file"), std::string::npos) << err;
  EXPECT_NE(err.find("z.asset.json: /type: unknown asset type"), std::string::npos) << err;
  // One error for each of the three bad files; project.json is valid here and adds none. A check
  // that stopped at the first failure would give a smaller total.
  EXPECT_NE(err.find("3 asset errors"), std::string::npos) << err;
}

}  // namespace
