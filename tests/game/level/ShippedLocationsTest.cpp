// The twelve locations that ship, played through the app: each level loads its location with
// its main spline, food and finish; the courses keep their rules (start at the origin heading
// +z, lengths growing from about 80 to about 400 m, from the third location on an early narrow
// stretch that a snake which never thins does not survive; the main spline never turns back);
// and a broken location file is reported with its file and place while the game goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/data/DataValue.h"
#include "game/level/LevelPrefab.h"
#include "game/track/Spline.h"
#include "game/track/TrackTiling.h"
#include "tests/game/level/LevelFixture.h"

using engine::DataValue;
using engine::Vector3;
namespace fs = std::filesystem;

namespace {

constexpr int kLocations = 24;

std::string LocationFile(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "levels/Location%02d.template.json", level);
  return name;
}

class ShippedLocationsApp : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

  int Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"serpent", "--headless", "--no-audio", "--report", Path("r.json")};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    return GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
  }
  DataValue Report() const {
    std::ifstream in(Path("r.json"));
    std::stringstream ss;
    ss << in.rdbuf();
    return DataValue::Parse(ss.str(), "r.json");
  }
  static bool AnyContains(const DataValue& list, const std::string& part) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].AsString().find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ShippedLocationsApp, EveryLevelLoadsItsLocationWithMainSplineFoodAndFinish) {
  for (int level = 1; level <= kLocations; ++level) {
    SCOPED_TRACE("--level " + std::to_string(level));
    ASSERT_EQ(Run({"--level", std::to_string(level), "--seconds", "3", "--save-dir", Path("save" + std::to_string(level))}), 0);
    DataValue r = Report();
    EXPECT_EQ(r["errors"].size(), 0u) << r["errors"].Dump();
    EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), level - 1);
    DataValue levels = r["levels"];
    // The rig reloads the scene once at start-up: each load lays the location out again.
    ASSERT_GE(levels.size(), 1u);
    for (size_t i = 0; i < levels.size(); ++i) {
      DataValue e = levels[i];
      EXPECT_EQ(e["levelIndex"].AsInt(), level - 1);
      char name[32];
      std::snprintf(name, sizeof name, "Location%02d", level);
      EXPECT_EQ(e["levelName"].AsString(), name);
    }
    DataValue last = levels[levels.size() - 1];
    EXPECT_TRUE(last["finishPlaced"].AsBool());
    double length = last["splineLength"].AsNumber();
    // From about 25 s for the first to about a minute for the longest, at the autopilot's pace.
    EXPECT_GT(length, 115);
    EXPECT_LT(length, 320);
    int food = 0;
    for (float d = LevelPrefab::kFirstFoodDistance; d < length; d += 8) ++food;
    EXPECT_EQ(last["foodCount"].AsInt(), food);
    // One per item, then the snake's segments: before the tap it still has the six it starts with.
    double snakeSegments = last["levelMaxSegments"].AsNumber() - food;
    if (r.Has("snake") && r["snake"].Has("segments")) {
      EXPECT_EQ(snakeSegments, r["snake"]["segments"].AsInt());
    } else {
      EXPECT_TRUE(snakeSegments == 0 || snakeSegments == 6) << snakeSegments;
    }
  }
}

TEST_F(ShippedLocationsApp, LevelIsCountedFromOne) {
  for (const char* bad : {"0", "-2", "two", ""}) {
    std::vector<std::string> args = {"serpent", "--level", bad};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_THROW(CommandLine::Parse(3, argv.data()), std::invalid_argument) << bad;
  }
  // Past the last location the saved index wraps as a player's would.
  ASSERT_EQ(Run({"--level", "25", "--frames", "30", "--save-dir", Path("s25")}), 0);
  DataValue r = Report();
  EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 11);
  EXPECT_EQ(r["levels"][0]["levelName"].AsString(), "Location12");
}

TEST_F(ShippedLocationsApp, ABrokenLocationFileIsNamedWithItsPlaceAndTheGameGoesOn) {
  fs::path assets = dir.path() / "assets";
  fs::copy(leveltest::ShippedAssets(), assets, fs::copy_options::recursive);
  // Location 3 with a reference to an object that is not there, location 4 without its start.
  std::string three, four;
  {
    std::ifstream in(assets / LocationFile(3));
    std::stringstream ss;
    ss << in.rdbuf();
    three = ss.str();
    std::ifstream in4(assets / LocationFile(4));
    std::stringstream ss4;
    ss4 << in4.rdbuf();
    four = ss4.str();
  }
  const std::string coin = R"({"name": "Coin", "components": [{"type": "Coin", "m_body": {"ref": "Nowhere"}}]},)";
  three.insert(three.find("\"children\": [") + 13, "\n    " + coin);
  std::ofstream(assets / LocationFile(3)) << three;
  four = std::regex_replace(four, std::regex("\"Road_start\""), "\"Start\"");
  std::ofstream(assets / LocationFile(4)) << four;

  ASSERT_EQ(Run({"--assets", assets.string(), "--level", "3", "--seconds", "1", "--save-dir", Path("s3")}), 0);
  DataValue r = Report();
  EXPECT_TRUE(AnyContains(r["errors"], "levels/Location03.template.json: /children/0/components/0/m_body"))
      << r["errors"].Dump();
  EXPECT_TRUE(AnyContains(r["errors"], "reference to 'Nowhere'"));
  EXPECT_EQ(r["levels"].size(), 0u);
  EXPECT_EQ(r["state"].AsString(), "Menu");

  ASSERT_EQ(Run({"--assets", assets.string(), "--level", "4", "--seconds", "1", "--save-dir", Path("s4")}), 0);
  r = Report();
  EXPECT_TRUE(AnyContains(r["errors"], "levels/Location04.template.json: /: no mesh renderer whose object name contains \"Road_start\""))
      << r["errors"].Dump();
  ASSERT_GE(r["levels"].size(), 1u);
  EXPECT_TRUE(r["levels"][r["levels"].size() - 1]["finishPlaced"].AsBool());

  std::vector<std::string> check = {"serpent", "--check-assets", "--assets", assets.string()};
  std::vector<char*> argv;
  for (auto& a : check) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  int status = GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 3);
  EXPECT_NE(out.find("levels/Location03.template.json: /children/0/components/0/m_body"), std::string::npos) << out;
}

// The courses as the game builds them, location by location.
class ShippedCourses : public leveltest::LevelFixture {
 protected:
  // The location's layout once its main spline is built.
  LevelPrefab* Lay(int level) {
    auto tpl = db_->Load<engine::ObjectTemplate>(LocationFile(level));
    if (!tpl) return nullptr;
    engine::Instantiate(tpl);
    LevelPrefab* layout = LevelPrefab::get.Get();
    StepFrame();  // its Start builds the main spline
    return layout;
  }
  // Lays each location in turn, hands it to `check`, and clears it away.
  void ForEachCourse(const std::function<void(int level, LevelPrefab& layout)>& check) {
    for (int level = 1; level <= kLocations; ++level) {
      SCOPED_TRACE(LocationFile(level));
      LevelPrefab* layout = Lay(level);
      ASSERT_NE(layout, nullptr);
      check(level, *layout);
      engine::DestroyImmediate(layout->gameObject());
      for (engine::SceneObject* o : runtime().Objects()) engine::DestroyImmediate(o);
    }
  }
};

// A snake that never thins: it starts with four body segments, eats each item where it lies
// and, fat on a narrow piece, loses a segment at most every 0.3 s; each knock-back slows it, so
// that it loses about one per 0.8 m of channel (measured by playing, see EveryRunEndsTest).
// Gives where it runs out of body, or -1.
float NeverThinnedSnakeLosesAt(const Spline& main, const std::vector<std::pair<float, float>>& narrow) {
  const float metresPerLoss = 0.8f;
  float narrowRun = 0;
  int food = 0;
  float nextFood = LevelPrefab::kFirstFoodDistance;
  for (float d = 0; d < main.Length; d += 0.25f) {
    while (nextFood <= d) ++food, nextFood += 8;
    for (auto& [from, to] : narrow)
      if (d >= from && d < to) narrowRun += 0.25f;
    if (4.0f + static_cast<float>(food) - narrowRun / metresPerLoss < 0) return d;
  }
  return -1;
}

TEST_F(ShippedCourses, StartAtTheOriginHeadingForwardAndFromTheThirdOnANeverThinnedSnakeLoses) {
  ForEachCourse([](int level, LevelPrefab& layout) {
    const Spline& main = *layout.m_spline;
    ASSERT_GE(main.nodes.size(), 3u);
    EXPECT_EQ(main.nodes[0]->position, Vector3(0, 0, 0));
    // The start node leaves backwards; the dip behind the origin stays small and the course then
    // runs ahead along +z.
    float lowest = 0;
    for (float d = 0; d < 2; d += 0.05f) lowest = std::min(lowest, main.GetSampleAtDistance(d).location.z);
    EXPECT_GT(lowest, -0.2f);
    CurveSample early = main.GetSampleAtDistance(3);
    EXPECT_NEAR(early.location.x, 0, 1e-3);
    EXPECT_GT(early.tangent.z, 0.99f);

    // Where each piece lies along the main spline: its nodes follow the start node in order.
    std::vector<float> atNode{0};
    for (auto& c : main.curves) atNode.push_back(atNode.back() + c->Length);
    std::vector<std::pair<float, float>> narrow;
    size_t first = 1;
    for (auto& piece : layout.splines) {
      size_t last = first + piece->nodes.size() - 1;
      ASSERT_LT(last, atNode.size());
      auto* tiling = piece->GetComponent<TrackTiling>();
      ASSERT_NE(tiling, nullptr);
      ASSERT_TRUE(tiling->mesh);
      bool isNarrow = tiling->mesh->name() == LevelPrefab::kNarrowMeshName;
      if (isNarrow) narrow.push_back({atNode[first], atNode[last]});
      first = last + 1;
      if (!isNarrow) continue;
      // Gentle enough for a thin snake: no bend tighter than 20 m, no climb.
      for (float d = 0.5f; d + 0.5f < piece->Length; d += 0.5f) {
        CurveSample a = piece->GetSampleAtDistance(d - 0.5f), b = piece->GetSampleAtDistance(d + 0.5f);
        float turn = std::acos(std::clamp(glm::dot(a.tangent, b.tangent), -1.0f, 1.0f));
        EXPECT_LT(turn, 1.0f / 20.0f) << "at " << d << " m along " << piece->name();
        EXPECT_NEAR(a.location.y, b.location.y, 1e-3);
      }
    }
    EXPECT_FALSE(narrow.empty());
    float lostAt = NeverThinnedSnakeLosesAt(main, narrow);
    if (level >= 3) {
      EXPECT_GT(lostAt, 0.0f) << "a snake that never thins reaches the end";
    }
  });
}

// Where the main spline turns back on itself the snake's aim point falls behind the head and the
// running distance waits for good; the joints between pieces are where that can happen.
TEST_F(ShippedCourses, PastTheStartCurveTheMainSplineNeverTurnsBack) {
  ForEachCourse([](int, LevelPrefab& layout) {
    const Spline& main = *layout.m_spline;
    ASSERT_GE(main.curves.size(), 2u);
    const float step = 0.1f;
    int reversals = 0;
    for (float d = main.curves[0]->Length; d + step < main.Length; d += step) {
      CurveSample a = main.GetSampleAtDistance(d), b = main.GetSampleAtDistance(d + step);
      if (glm::dot(b.location - a.location, a.tangent) <= 0 && reversals++ < 3) ADD_FAILURE() << "turns back at " << d << " m";
    }
    EXPECT_EQ(reversals, 0);
  });
}

}  // namespace
