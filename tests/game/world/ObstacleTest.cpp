// Walls and bridges against the shipped snake: a fat head breaks them and counts a kill; a thin
// head is knocked back by a wall and loses a segment, and a bridge only logs; a thin snake driven
// on into a wall is knocked clear again and again, and one that swells while pressed against it
// breaks it; a bridge breaks by weight once; the obstacle's contact tests come in their order.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/physics/Collision.h"
#include "game/core/EventsController.h"
#include "game/world/Obstacle.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

class ObstacleTest : public WorldFixture {
 protected:
  KillListener kills;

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

  // A snake of `segments` on a floor, driven into a wall as the game drives it: every step,
  // before the controller's speed cap, the head alone gets the drive's velocity change for a
  // thin snake of its length (70 x 0.02 x 1.3 x N x 0.4 m/s), and drags the body along.
  SnakeController* PressSnakeOn(Obstacle* wall, int segments) {
    auto* driver = runtime().CreateObject("Driver")->AddComponent<FixedDriver>();  // steps before the snake
    Floor();
    SnakeController* snake = Snake();
    if (!snake) return nullptr;
    snake->isLarge = false;
    while (Segments() < segments) SnakeBuilder::get->AddBodySegment();
    contacts = wall->gameObject()->AddComponent<HeadContacts>();
    StepFrames(30);  // settled, the hit cool-down run out
    engine::Ref<SnakeController> head = snake;
    driver->step = [head, this] {
      if (!head) return;
      const float push = 70 * 0.02f * 1.3f * static_cast<float>(Segments()) * 0.4f;
      head->GetComponent<RigidBody>()->AddForce(Vector3(0, 0, push), engine::ForceMode::VelocityChange);
    };
    return snake;
  }
  // Segments picked for removal or already gone, of `from`.
  int Lost(int from) const {
    int lost = from - Segments();
    for (auto& f : SnakeBuilder::get->snakeFragments) lost += f && f->isDestroying;
    return lost;
  }
  // The head's contacts with the wall.
  class HeadContacts : public engine::Behaviour {
   public:
    int enters = 0, exits = 0;
    int touchingSteps = 0;  // physics steps of the contact going on; 0 while apart
    void OnCollisionEnter(const engine::Collision& c) override {
      if (IsHead(c)) ++enters, touchingSteps = 1;
    }
    void OnCollisionStay(const engine::Collision& c) override {
      if (IsHead(c)) ++touchingSteps;
    }
    void OnCollisionExit(const engine::Collision& c) override {
      if (IsHead(c)) ++exits, touchingSteps = 0;
    }

   private:
    static bool IsHead(const engine::Collision& c) { return c.gameObject && c.gameObject->GetComponent<SnakeController>(); }
  };
  HeadContacts* contacts = nullptr;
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

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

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

TEST_F(ObstacleTest, AThinSnakeDrivenOnIntoAWallIsKnockedClearAndLosesASegmentPerHit) {
  Obstacle* wall = Barrier(Obstacle::EObstacleType::Wall, false);
  // Long, so that the body behind the head drives on hard.
  ASSERT_NE(PressSnakeOn(wall, 16), nullptr);
  ASSERT_TRUE(StepUntil([&] { return contacts->enters > 0; }));
  StepFrames(90);  // 1.8 s: blows at 0, 0.5, 1 and 1.5 s
  // Each blow throws the snake off the wall; driven straight back, it is struck again.
  EXPECT_GE(contacts->exits, 3);
  EXPECT_LT(contacts->touchingSteps, 30) << "pressed against the wall for good";
  // A segment per blow, one blow per cool-down, whether the head came back within it or not.
  EXPECT_EQ(Lost(16), 4) << contacts->enters << " strikes, " << contacts->exits << " knocked clear";
  EXPECT_FALSE(wall->destructionobject->isDead);
  EXPECT_EQ(Raised("OnEnemyKilled"), 0);
}

TEST_F(ObstacleTest, ASnakeThatSwellsWhilePressedAgainstAWallBreaksIt) {
  Obstacle* wall = Barrier(Obstacle::EObstacleType::Wall, false);
  SnakeController* snake = PressSnakeOn(wall, 16);
  ASSERT_NE(snake, nullptr);
  // Knocked clear by a blow, back against the wall within its cool-down, and staying there.
  ASSERT_TRUE(StepUntil([&] { return contacts->exits > 0 && contacts->touchingSteps >= 3 && snake->hitDelay > 0.1f; }));
  const int enters = contacts->enters, lost = Lost(16);
  snake->isLarge = true;
  ASSERT_TRUE(StepUntil([&] { return wall->destructionobject->isDead; }, 20)) << "the wall held";
  EXPECT_EQ(contacts->enters, enters) << "broken by a new strike, not by the pressing head";
  EXPECT_EQ(Raised("OnEnemyKilled"), 1);
  EXPECT_EQ(Lost(16), lost) << "no blow once swollen";
  EXPECT_GT(lost, 0);
}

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
