// The walls of the shipped locations, played end to end: a snake held thin for the whole
// location is knocked back at its first wall and loses segments there while the wall stays
// whole; the autopilot, which swells before walls, smashes every wall and bridge and wins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "tests/app/HeadlessRun.h"
#include "engine/data/DataValue.h"
#include "tests/support/EngineFixture.h"

using engine::DataValue;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The world objects of a shipped location, as its template lists them.
struct LocationObjects {
  std::vector<std::pair<double, double>> walls;  // (x, z) of each wall, in the snake's order
  int bridges = 0;
};

LocationObjects ReadLocation(int level) {
  const char* assets = std::getenv("SERPENT_ASSETS");
  char name[64];
  std::snprintf(name, sizeof name, "/levels/Location%02d.template.json", level);
  std::string path = std::string(assets ? assets : "assets") + name;
  DataValue root = DataValue::Parse(ReadFile(path), path);
  LocationObjects out;
  for (size_t i = 0; i < root["children"].size(); ++i) {
    DataValue group = root["children"][i];
    if (!group.Has("name") || group["name"].AsString() != "World objects") continue;
    for (size_t k = 0; k < group["children"].size(); ++k) {
      DataValue o = group["children"][k];
      std::string tpl = o["template"].AsString();
      if (tpl == "world/Wall.template.json") {
        DataValue p = o["transform"]["position"];
        out.walls.push_back({p[0].AsNumber(), p[2].AsNumber()});
      } else if (tpl == "world/Bridge.template.json") {
        ++out.bridges;
      }
    }
  }
  return out;
}

class WallsTest : public HeadlessRun {
 protected:
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--no-audio");
    return HeadlessRun::Run(std::move(args));
  }
  static int Count(const DataValue& r, const std::string& event) {
    int n = 0;
    for (size_t i = 0; i < r["events"].size(); ++i) n += r["events"][i]["name"].AsString() == event;
    return n;
  }
};

// Locations whose first obstacle is a wall after a plain start (2), after a bridge, which a thin
// snake passes under, and a long narrow stretch (3), and right after a bridge (7).
constexpr int kLevels[] = {2, 3, 7};

TEST_F(WallsTest, ASnakeHeldThinIsKnockedBackAtTheFirstWallAndLosesSegmentsThere) {
  std::ofstream(Path("in.txt")) << "# tap to play, then hold the touch area for good\n0.5 tap\n1.5 press\n";
  for (int level : kLevels) {
    SCOPED_TRACE("--level " + std::to_string(level));
    LocationObjects objects = ReadLocation(level);
    ASSERT_FALSE(objects.walls.empty());
    ASSERT_EQ(
        Run({"--level", std::to_string(level), "--input", Path("in.txt"), "--play-levels", "1", "--seconds", "30"}), 0);
    DataValue r = Report();
    EXPECT_EQ(Count(r, "OnEnemyKilled"), 0) << "a thin snake broke something";
    for (size_t i = 0; i < r["results"].size(); ++i) EXPECT_NE(r["results"][i]["result"].AsString(), "win");
    // Stopped in front of the first wall, which still stands.
    DataValue snake = r["snake"];
    double dx = snake["head"][0].AsNumber() - objects.walls[0].first;
    double dz = snake["head"][2].AsNumber() - objects.walls[0].second;
    EXPECT_LT(std::hypot(dx, dz), 1.0) << "head at " << snake["head"].Dump();
    // It reached the wall with its six segments and one more per food item on the way (none
    // is lost thin on the narrow pieces); the blows took some of them.
    double reached = snake["distance"].AsNumber();
    int food = 0;
    for (double d = 15; d < reached; d += 8) ++food;
    EXPECT_LT(snake["segments"].AsInt(), 6 + food);
    EXPECT_FALSE(snake["isLarge"].AsBool());
  }
}

TEST_F(WallsTest, TheAutopilotSwellsBeforeEveryWallAndBreaksEachWallAndBridge) {
  for (int level : kLevels) {
    SCOPED_TRACE("--level " + std::to_string(level));
    LocationObjects objects = ReadLocation(level);
    ASSERT_EQ(Run({"--level", std::to_string(level), "--autoplay", "--play-levels", "1", "--seconds", "120"}), 0);
    DataValue r = Report();
    ASSERT_EQ(r["results"].size(), 1u);
    EXPECT_EQ(r["results"][0]["result"].AsString(), "win");
    EXPECT_EQ(Count(r, "OnEnemyKilled"), static_cast<int>(objects.walls.size()) + objects.bridges);
  }
}

}  // namespace
