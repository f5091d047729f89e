// Walls and bridges against the shipped snake: a fat head breaks them and counts a kill; a thin
// head is knocked back by a wall and loses a segment, and a bridge only logs; a bridge breaks by
// weight once; the obstacle's contact tests come in their order.
#include <gtest/gtest.h>

#include "engine/physics/Collision.h"
#include "game/core/EventsController.h"
#include "game/world/Obstacle.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

void CountKill() {}

class ObstacleTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The praise words listen to kills in the game; a kill is only raised with a listener.
    EventsController::OnEnemyKilled.Add(&CountKill);
  }
  void TearDown() override {
    EventsController::OnEnemyKilled.Remove(&CountKill);
    WorldFixture::TearDown();
  }

  // A 3 m wall (or bridge) across the way 1.5 m ahead of the snake's head.
  Obstacle* Barrier(Obstacle::EObstacleType type, bool propContacts) {
    Destructionobject* prop = Prop(type == Obstacle::EObstacleType::Wall ? "Wall" : "Bridge", {0, 0.75f, 1.5f},
                                   {3, 1.5f, 0.3f}, 12, [&](Destructionobject& d) { d.destroyOnCollide = propContacts; });
    auto* obstacle = prop->gameObject()->AddComponent<Obstacle>();
    obstacle->obstacleType = type;
    return obstacle;
  }

  // The snake on a floor, its hit cool-down run out, its head then driven at the barrier.
  SnakeController* DriveSnakeAt(bool fat) {
    Floor();
    SnakeController* snake = Snake();
    if (!snake) return nullptr;
    snake->isLarge = fat;  // no touch area here: the flag stays as set
    StepFrames(30);
    auto* driver = runtime().CreateObject("Driver")->AddComponent<FixedDriver>();
    engine::Ref<SnakeController> head = snake;
    driver->step = [head, this] {
      if (!head) return;
      RigidBody* body = head->GetComponent<RigidBody>();
      Vector3 v = body->velocity();
      slowest = std::min(slowest, v.z);
      if (head->transform()->position().z < 1.2f) body->SetVelocity(Vector3(v.x, v.y, 3));
    };
    return snake;
  }
  float slowest = 0;  // the head's lowest forward speed seen, m/s: below zero it was thrown back
};

struct SizeCase {
  const char* name;
  Obstacle::EObstacleType type;
  bool fat;
  bool propContacts;  // the prop's own destroyOnCollide
  bool breaks;
  int segmentsLost;
  bool skipLogged;
};

class BySize : public ObstacleTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BySize, TheSnakesSizeDecides) {
  const SizeCase& c = GetParam();
  Obstacle* obstacle = Barrier(c.type, c.propContacts);
  SnakeController* snake = DriveSnakeAt(c.fat);
  ASSERT_NE(snake, nullptr);
  const int segments = Segments();
  ASSERT_EQ(segments, 6);
  StepFrames(75);  // the strike, and 0.6 s for a lost segment to go
  Destructionobject* prop = obstacle->destructionobject.Get();
  EXPECT_EQ(prop->isDead, c.breaks);
  EXPECT_EQ(Raised("OnEnemyKilled") > 0, c.fat);
  EXPECT_EQ(segments - Segments(), c.segmentsLost);
  EXPECT_EQ(Logged("<color=green> Skip break by Snake, weightByScale to low:False </color>"), c.skipLogged);
  // Impact throws the head back with an impulse of 50 N·s.
  EXPECT_EQ(slowest < -5, c.segmentsLost > 0) << slowest;
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, BySize,
    ::testing::Values(SizeCase{"fatBreaksWall", Obstacle::EObstacleType::Wall, true, false, true, 0, false},
                      SizeCase{"fatBreaksBridge", Obstacle::EObstacleType::Bridge, true, false, true, 0, false},
                      SizeCase{"thinIsKnockedBackByWall", Obstacle::EObstacleType::Wall, false, false, false, 1, true},
                      SizeCase{"thinOnlyLogsAtBridge", Obstacle::EObstacleType::Bridge, false, false, false, 0, true},
                      // With the prop's own contacts on, a 3 m/s strike breaks it whatever the size.
                      SizeCase{"thinBreaksWallWithPropContactsOn", Obstacle::EObstacleType::Wall, false, true, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstacleTest, ABridgeBreaksByWeightOnceAndOnlyUnderAFatSnake) {
  Floor();
  Obstacle* bridge = Barrier(Obstacle::EObstacleType::Bridge, false);
  Obstacle* wall = Prop("Wall", {5, 0.75f, 0}, {3, 1.5f, 0.3f}, 6)->gameObject()->AddComponent<Obstacle>();
  SnakeController* snake = Snake();
  ASSERT_NE(snake, nullptr);
  StepFrames(3);
  snake->isLarge = false;
  bridge->CheckSnakeWeight();
  EXPECT_FALSE(bridge->isDestroyed);
  snake->isLarge = true;
  wall->CheckSnakeWeight();
  EXPECT_FALSE(wall->isDestroyed) << "only bridges are weighed";
  bridge->CheckSnakeWeight();
  EXPECT_TRUE(bridge->isDestroyed);
  StepFrames(10);
  EXPECT_TRUE(bridge->destructionobject->isDead);
  EXPECT_EQ(Raised("OnEnemyKilled"), 0);
}

TEST_F(ObstacleTest, ContactsFromStaticOrBodilessObjectsOrItsOwnTreeAreIgnoredInOrder) {
  Obstacle* wall = Barrier(Obstacle::EObstacleType::Wall, false);
  StepFrames(3);
  SceneObject* rock = runtime().CreateObject("Rock");
  rock->AddComponent<engine::BoxCollider>();
  engine::Collision c;
  c.gameObject = rock;
  c.collider = rock->GetComponent<engine::BoxCollider>();
  rock->SetStatic(true);
  wall->OnCollisionEnter(c);
  EXPECT_FALSE(Logged("Destruction fixed on : Wall")) << "static comes first";
  rock->SetStatic(false);
  wall->OnCollisionEnter(c);
  EXPECT_TRUE(Logged("Destruction fixed on : Wall"));
  SceneObject* own = runtime().CreateObject("Own part", wall->transform());
  own->AddComponent<RigidBody>();
  own->AddComponent<SnakeController>();
  c.gameObject = own;
  wall->OnCollisionEnter(c);  // its own tree, even carrying a snake controller
  StepFrames(5);
  EXPECT_FALSE(LoggedContaining("weightByScale"));
  EXPECT_FALSE(wall->destructionobject->isDead);
}

}  // namespace
}  // namespace worldtest
