// Every shipped location comes to an end however it is played: the autopilot wins it, and a
// snake held thin throughout or never thinned at all wins or loses it too, within three times
// the autopilot's time. None is left pressed against a wall with the level still running.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/data/DataValue.h"
#include "tests/app/HeadlessRun.h"

using engine::DataValue;

namespace {

struct Location {
  int level;  // --level, 1 is the first
};

void PrintTo(const Location& l, std::ostream* os) { *os << "--level " << l.level; }

struct Way {
  const char* name;
  const char* timeline;  // the --input file
};

constexpr Way kWays[] = {
    {"held thin throughout", "# tap to play, then hold the touch area for good\n0.5 tap\n0.8 press\n"},
    {"never thinned", "# tap to play, then never touch again\n0.5 tap\n"},
};

class EveryRunEnds : public HeadlessRun, public ::testing::WithParamInterface<Location> {
 protected:
  // One level from a fresh save; its single result, or an empty value when none came.
  DataValue Play(const std::string& save, std::vector<std::string> how, double seconds) {
    saveFolder = save;
    std::vector<std::string> args = {"--no-audio", "--level", std::to_string(GetParam().level), "--play-levels", "1",
                                     "--seconds", std::to_string(seconds)};
    args.insert(args.end(), how.begin(), how.end());
    EXPECT_EQ(Run(args), 0);
    DataValue r = Report();
    if (r["results"].size() != 1) {
      ADD_FAILURE() << "no result in " << seconds << " s: state " << r["state"].AsString() << ", snake "
                    << r["snake"].Dump();
      return DataValue();
    }
    return r["results"][0];
  }
};

TEST_P(EveryRunEnds, HeldThinNeverThinnedOrOnAutopilot) {
  DataValue autopilot = Play("autopilot", {"--autoplay"}, 300);
  ASSERT_FALSE(autopilot.isNull());
  ASSERT_EQ(autopilot["result"].AsString(), "win");
  const double limit = 3 * autopilot["simSeconds"].AsNumber();
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    const std::string save = std::string("save ") + way.name;
    std::ofstream(Path(save + ".txt")) << way.timeline;
    // A little past the limit, so that a late end still shows as a result, not as none.
    DataValue e = Play(save, {"--input", Path(save + ".txt")}, limit + 5);
    if (e.isNull()) continue;
    EXPECT_TRUE(e["result"].AsString() == "win" || e["result"].AsString() == "lose") << e["result"].AsString();
    EXPECT_LE(e["simSeconds"].AsNumber(), limit) << "the autopilot took " << limit / 3 << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Locations, EveryRunEnds,
                         ::testing::Values(Location{1}, Location{2}, Location{3}, Location{4}, Location{5},
                                           Location{6}, Location{7}, Location{8}, Location{9}, Location{10},
                                           Location{11}, Location{12}),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Location%02d", info.param.level);
                           return std::string(name);
                         });

}  // namespace
