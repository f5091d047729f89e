// Every shipped location comes to an end however it is played: the autopilot wins it, and a
// snake held thin throughout or never thinned at all wins or loses it too, within three times
// the autopilot's time. None is left pressed against a wall with the level still running. And
// each of the two ends where the level generator's model (docs/locations-model.json) says:
// a never-thinned snake runs out of body on the narrow pieces, a snake held thin is stopped for
// good at the first wall.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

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
  const char* modelKey;  // where the model says it ends: m along the main spline, null for a win
};

constexpr Way kWays[] = {
    {"held thin throughout", "# tap to play, then hold the touch area for good\n0.5 tap\n0.8 press\n",
     "heldThinLosesAt"},
    {"never thinned", "# tap to play, then never touch again\n0.5 tap\n", "neverThinnedLosesAt"},
};

// How far the measured end may lie from the model's (m).
constexpr double kModelTolerance = 4;

DataValue Model(int level) {
  const char* assets = std::getenv("SERPENT_ASSETS");
  std::string path = std::string(assets ? assets : "assets") + "/../docs/locations-model.json";
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DataValue all = DataValue::Parse(text, path);
  return static_cast<size_t>(level) <= all.size() ? all[static_cast<size_t>(level - 1)] : DataValue();
}

class EveryRunEnds : public HeadlessRun, public ::testing::WithParamInterface<Location> {
 protected:
  // One level from a fresh save; its single result, or an empty value when none came. `snake`
  // gets the snake's state at the end.
  DataValue Play(const std::string& save, std::vector<std::string> how, double seconds,
                 DataValue* snake = nullptr) {
    saveFolder = save;
    std::vector<std::string> args = {"--no-audio", "--level", std::to_string(GetParam().level), "--play-levels", "1",
                                     "--seconds", std::to_string(seconds)};
    args.insert(args.end(), how.begin(), how.end());
    EXPECT_EQ(Run(args), 0);
    DataValue r = Report();
    if (snake) *snake = r["snake"];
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
  const DataValue model = Model(GetParam().level);
  ASSERT_FALSE(model.isNull()) << "no model of the location";
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    const std::string save = std::string("save ") + way.name;
    std::ofstream(Path(save + ".txt")) << way.timeline;
    // A little past the limit, so that a late end still shows as a result, not as none.
    DataValue snake;
    DataValue e = Play(save, {"--input", Path(save + ".txt")}, limit + 5, &snake);
    if (e.isNull()) continue;
    EXPECT_TRUE(e["result"].AsString() == "win" || e["result"].AsString() == "lose") << e["result"].AsString();
    EXPECT_LE(e["simSeconds"].AsNumber(), limit) << "the autopilot took " << limit / 3 << " s";
    const DataValue& expected = model[way.modelKey];
    if (expected.isNull()) {
      EXPECT_EQ(e["result"].AsString(), "win") << "lost at " << snake["distance"].AsNumber() << " m";
    } else {
      EXPECT_EQ(e["result"].AsString(), "lose");
      EXPECT_NEAR(snake["distance"].AsNumber(), expected.AsNumber(), kModelTolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Locations, EveryRunEnds,
                         ::testing::ValuesIn([] {
                           std::vector<Location> all;
                           for (int level = 1; level <= 24; ++level) all.push_back({level});
                           return all;
                         }()),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Location%02d", info.param.level);
                           return std::string(name);
                         });

}  // namespace
