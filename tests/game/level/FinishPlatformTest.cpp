// The finish of every shipped location, played by the autopilot: every segment crosses the last
// node on top of the score platform, the head stays on the platform until the snake stops, and
// the finish (win to win screen) stays short however long the snake has grown. A snake grown to
// the longest any location gives does the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/core/CoreController.h"
#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/ui/UIController.h"
#include "game/ui/UIPanel.h"
#include "game/world/Food.h"
#include "tests/support/GameFixture.h"

using engine::Vector3;

namespace {

// The most segments a location lets a snake grow to (levelMaxSegments of the last location):
// the platform is sized for it.
constexpr int kLongestSnake = 56;
// Game seconds from the win to the win screen, at most.
constexpr double kLongestFinish = 5.0;

// What one finish looked like, in the platform's own frame (x across, y up from its centre,
// z along; the last node of the main spline lies at z = -half length).
struct Finish {
  bool won = false;
  bool winShown = false;
  double seconds = 0;  // from the win to the win screen
  int segments = 0;
  float levelMaxSegments = 0;
  Vector3 halfSize{0, 0, 0};
  std::vector<Vector3> crossings;  // each segment where it was seen first past the last node
  Vector3 headAtEnd{0, 0, 0};
  Vector3 headWorst{0, 0, 0};  // largest |x|, largest z and lowest y of the head once it has crossed
  // Where the head appeared on the screen (viewport, origin bottom left) once the camera had
  // glided to the finish: the lowest and highest x and y seen.
  engine::Vector2 shotLow{1e9f, 1e9f}, shotHigh{-1e9f, -1e9f};
};

class FinishPlatformTest : public testsupport::GameFixture {
 protected:
  // Plays location `level` (1-based) with the autopilot up to its win screen. With `growTo` the
  // snake is given a segment every 0.2 s of play until it will have that many once it has eaten
  // the food still lying ahead.
  // With `pinTail` the tail is held where it is at the win, as a segment hanging off the road is.
  Finish Play(int level, int growTo = 0, bool pinTail = false) {
    runtime().Module<engine::RenderSystem>().SetHeadlessSize(540, 960);  // the game's portrait screen
    PlayerData::setCurSceneIndex(level - 1);
    LocationController::locationIndex = level - 1;
    Autopilot pilot;
    pilot.tapResultScreens = false;
    runtime().AddHook(&pilot);
    StartGame();
    Finish out;
    double wonAt = -1, nextGrowth = 0;
    std::vector<bool> seen;
    out.headWorst = Vector3(0, 0, -1e9f);
    out.headWorst.y = 1e9f;
    for (int frame = 0; frame < 60 * 300 && !out.winShown; ++frame) {
      StepFrame();
      const double now = runtime().time().gameTime;
      SnakeBuilder* builder = SnakeBuilder::get.Get();
      if (!builder) continue;
      if (growTo > 0 && CoreController::gameState == EGameState::Game && now >= nextGrowth &&
          builder->snakeFragments.size() + engine::FindObjectsOfType<Food>().size() < static_cast<size_t>(growTo)) {
        builder->AddBodySegment();
        nextGrowth = now + 0.2;
      }
      if (wonAt < 0) {
        if (CoreController::gameState != EGameState::GameOver) continue;
        if (!SnakeController::get || SnakeController::get->isDead) break;
        wonAt = now;
        out.won = true;
        if (pinTail) builder->snakeFragments.back()->body->SetKinematic(true);
        out.levelMaxSegments = GameController::get ? GameController::get->levelMaxSegments : 0;
      }
      engine::SceneObject* platform = LocationController::get->createdFinishObj.Get();
      if (!platform) break;
      out.halfSize = platform->GetComponent<engine::BoxCollider>()->size() * 0.5f;
      auto local = [&](S_Fragment* f) { return platform->transform().InverseTransformPoint(f->transform()->position()); };
      auto& list = builder->snakeFragments;
      seen.resize(list.size(), false);
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->enteredFinish && !seen[i]) {
          seen[i] = true;
          out.crossings.push_back(local(list[i].Get()));
        }
      Vector3 head = local(list.front().Get());
      if (list.front()->enteredFinish) {
        out.headWorst.x = std::max(out.headWorst.x, std::abs(head.x));
        out.headWorst.y = std::min(out.headWorst.y, head.y);
        out.headWorst.z = std::max(out.headWorst.z, head.z);
      }
      out.headAtEnd = head;
      engine::Camera* camera = engine::Camera::main();
      if (camera && now - wonAt > 1.0) {  // the camera's glide to the finish takes a second
        Vector3 v = camera->WorldToViewportPoint(list.front()->transform()->position());
        out.shotLow = glm::min(out.shotLow, engine::Vector2(v.x, v.y));
        out.shotHigh = glm::max(out.shotHigh, engine::Vector2(v.x, v.y));
      }
      out.segments = static_cast<int>(list.size());
      out.winShown = UIController::get && UIController::get->winPanel && UIController::get->winPanel->gameObject()->activeSelf();
      out.seconds = now - wonAt;
    }
    runtime().RemoveHook(&pilot);
    return out;
  }

  // Every segment crossed on top of the platform, and the head stayed on it to the end.
  static void ExpectOnThePlatform(const Finish& f) {
    ASSERT_TRUE(f.won) << "the level was not won";
    ASSERT_TRUE(f.winShown) << "the win screen never came";
    const Vector3 h = f.halfSize;
    EXPECT_EQ(static_cast<int>(f.crossings.size()), f.segments);
    for (size_t i = 0; i < f.crossings.size(); ++i) {
      const Vector3& c = f.crossings[i];
      EXPECT_LT(std::abs(c.x), h.x) << "segment " << i << " crossed beside the platform at x " << c.x;
      EXPECT_GT(c.y, h.y) << "segment " << i << " crossed below the platform's top, y " << c.y;
      EXPECT_LT(c.y, h.y + 1.0f) << "segment " << i << " crossed in the air, y " << c.y;
    }
    EXPECT_LT(f.headWorst.x, h.x) << "the head went over the platform's side";
    EXPECT_LT(f.headWorst.z, h.z) << "the head ran past the platform's end";
    EXPECT_GT(f.headWorst.y, h.y) << "the head fell off the platform";
    EXPECT_GT(f.headAtEnd.z, -h.z) << "the head ended behind the finish";
    EXPECT_LT(std::abs(f.headAtEnd.y - h.y), 0.6f) << "the head ended off the platform's top";
    // In shot, and below the reward panel, which covers the upper part of the screen from about
    // 0.55 of its height.
    EXPECT_GT(f.shotLow.x, 0.1f);
    EXPECT_LT(f.shotHigh.x, 0.9f);
    EXPECT_GT(f.shotLow.y, 0.0f) << "the head left the bottom of the screen";
    EXPECT_LT(f.shotHigh.y, 0.55f) << "the head ran up behind the reward panel";
  }
};

class EveryLocation : public FinishPlatformTest, public testing::WithParamInterface<int> {};

TEST_P(EveryLocation, TheAutopilotsSnakeCrossesOnThePlatformAndStopsOnIt) {
  Finish f = Play(GetParam());
  std::printf("location %d: %d segments, finish %.2f s, head ends %.1f m along the platform, on screen x %.2f..%.2f y %.2f..%.2f\n",
              GetParam(), f.segments, f.seconds, f.headAtEnd.z + f.halfSize.z, f.shotLow.x, f.shotHigh.x, f.shotLow.y, f.shotHigh.y);
  ExpectOnThePlatform(f);
  EXPECT_LE(f.seconds, kLongestFinish);
  EXPECT_LE(f.levelMaxSegments, static_cast<float>(kLongestSnake)) << "the platform is sized for shorter snakes";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLocation, testing::Range(1, 25), [](const testing::TestParamInfo<int>& i) {
  char name[16];
  std::snprintf(name, sizeof name, "Location%02d", i.param);
  return std::string(name);
});

TEST_F(FinishPlatformTest, TheLongestSnakeCrossesEntirelyOnThePlatform) {
  Finish f = Play(1, kLongestSnake);
  std::printf("%d segments, finish %.2f s, head ends %.1f m along the platform\n", f.segments, f.seconds,
              f.headAtEnd.z + f.halfSize.z);
  ASSERT_EQ(f.segments, kLongestSnake);
  ExpectOnThePlatform(f);
  EXPECT_LE(f.seconds, kLongestFinish);
}

TEST_F(FinishPlatformTest, ASegmentThatNeverCrossesDoesNotHoldTheWinScreenBack) {
  Finish f = Play(1, 0, true);
  ASSERT_TRUE(f.won);
  ASSERT_TRUE(f.winShown) << "the win screen never came";
  // The held tail anchors the chain, so most of the body never crosses either.
  EXPECT_LT(static_cast<int>(f.crossings.size()), f.segments);
  EXPECT_LE(f.seconds, 10.0);
}

}  // namespace
