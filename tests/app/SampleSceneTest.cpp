// The sample scenes run from the command line: the skinned chain grows a fragment for each "c" of
// the input timeline and the report counts them; a name the game does not ship is bad usage.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/app/HeadlessRun.h"

namespace {

// Each run goes through the fixture's Run, and the report it leaves is read back for the scene
// section, the fragment count and the errors. The option cases start no run: they hand an argument
// list straight to CommandLine::Parse and match the text of the exception it throws.
class SampleSceneTest : public HeadlessRun {};

TEST_F(SampleSceneTest, TheSkinnedChainGrowsAFragmentForEachC) {
  // The temporary stream closes at the end of this statement, so the timeline is on disk before
  // Run reads it. The last key falls at 3.0 s, inside the 4 s run.
  std::ofstream(Path("in.txt")) << "0.5 key c\n1.0 key c\n1.5 key c\n2.0 key c\n2.5 key c\n3.0 key a\n";
  ASSERT_EQ(Run({"--scene", "SkinnedChain", "--input", Path("in.txt"), "--seconds", "4"}), 0);
  engine::DataValue r = Report();
  EXPECT_EQ(r["scene"]["name"].AsString(), "SkinnedChain");
  EXPECT_EQ(r["scene"]["fragments"].AsInt(), 6) << "one at the start and one per c; other keys add none";
  EXPECT_EQ(r["errors"].size(), 0u);
  EXPECT_FALSE(r.Has("snake")) << "no game snake in a sample scene";
}

TEST_F(SampleSceneTest, AGameRunReportsNoScene) {
  ASSERT_EQ(Run({"--frames", "1"}), 0);
  EXPECT_FALSE(Report().Has("scene"));
}

TEST(SampleSceneOptionTest, AnUnknownSceneIsBadUsageListingTheKnownOnes) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--scene", "Nope"}, "--scene expects a sample scene (SkinnedChain), got 'Nope'"},
      {{"--scene", "Game"}, "--scene expects a sample scene (SkinnedChain), got 'Game'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene", "SkinnedChain", "--play-levels", "2"}, "--scene and --play-levels exclude each other"},
      {{"--level", "3", "--scene", "SkinnedChain"}, "--scene and --level exclude each other"},
      {{"--scene", "SkinnedChain", "--record", "r.rpl"}, "--scene and --record exclude each other"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> all = {"serpent"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so all must be complete first: a later
    // insertion could move the strings and leave argv dangling.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    try {
      CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
      // The case with a lone --scene has no args[1], hence the size check.
      ADD_FAILURE() << "accepted " << args[0] << " " << (args.size() > 1 ? args[1] : "");
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
