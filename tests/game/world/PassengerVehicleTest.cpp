// The shipped cart against the shipped snake at its top speed: six cheering passengers seated in
// two columns; a fat head smashes the bed, counts a kill and throws every passenger off as a
// ragdoll that lands on the road and stays in the world; a thin head is knocked back as by a
// wall, loses a segment, and nobody falls off.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "game/core/EventsController.h"
#include "game/level/PassengersGenerator.h"
#include "game/world/JointsManager.h"
#include "game/world/Obstacle.h"
#include "game/world/PassengerVehicle.h"
#include "game/world/RagdollCharacter.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

constexpr float kTopSpeed = 5;  // m/s, the snake's speed cap

struct CartCase {
  const char* name;
  bool fat;
  bool smashed;
  int segmentsLost;
};
void PrintTo(const CartCase& c, std::ostream* os) { *os << c.name; }

class CartStrike : public WorldFixture, public ::testing::WithParamInterface<CartCase> {
 protected:
  KillListener kills;
};

TEST_P(CartStrike, AFatSnakeSmashesTheCartAndThrowsEveryPassengerOff) {
  const CartCase& c = GetParam();
  Floor();
  SceneObject* cart = Shipped("world/Cart.template.json", Vector3(0, 0, 2.6f));
  ASSERT_TRUE(cart);
  SnakeController* snake = Snake();
  ASSERT_TRUE(snake);
  snake->isLarge = c.fat;
  StepFrames(30);  // seated, settled, the hit cool-down run out

  auto* vehicle = cart->GetComponentInChildren<PassengerVehicle>();
  ASSERT_TRUE(vehicle);
  std::vector<engine::Ref<RagdollCharacter>> passengers;
  std::set<float> columns;
  for (RagdollCharacter* p : vehicle->Passengers()) {
    passengers.push_back(p);
    EXPECT_TRUE(p->transform()->IsChildOf(&cart->transform())) << "seated on the cart";
    EXPECT_NEAR(p->transform()->position().y, 0.85f, 1e-3f) << "standing on the bed";
    columns.insert(std::round(p->transform()->position().x * 10) / 10);
  }
  ASSERT_EQ(passengers.size(), 6u);
  EXPECT_EQ(columns, (std::set<float>{-0.8f, 0.8f}));
  EXPECT_EQ(cart->GetComponent<PassengersGenerator>()->passengersLeft, 6);

  engine::Ref<SnakeController> head = snake;
  float slowest = 0;
  auto* driver = runtime().CreateObject("Driver")->AddComponent<FixedDriver>();
  driver->step = [&, head] {
    if (!head) return;
    RigidBody* body = head->GetComponent<RigidBody>();
    Vector3 v = body->velocity();
    slowest = std::min(slowest, v.z);
    // One run at the cart: a head thrown back is left alone.
    if (slowest > -1 && head->transform()->position().z < 0.9f) body->SetVelocity(Vector3(v.x, v.y, kTopSpeed));
  };
  const int segments = Segments();
  StepFrames(25);  // the strike comes within 0.2 s
  EXPECT_EQ(vehicle->isSmashed, c.smashed);
  for (auto& p : passengers) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->jointsManager->isRagdoll(), c.smashed) << p->name();
    if (c.smashed) {
      EXPECT_EQ(p->transform()->parent(), nullptr) << "off the cart";
      EXPECT_GT(p->jointsManager->RBJoints.front()->position().y, 1.0f) << p->name() << " flies";
    }
  }
  StepFrames(100);  // 2 s more: landed; a lost segment has gone
  EXPECT_EQ(Raised("OnEnemyKilled") > 0, c.fat);
  EXPECT_EQ(vehicle->destructionobject->isDead, c.smashed);
  EXPECT_EQ(segments - Segments(), c.segmentsLost);
  EXPECT_EQ(slowest < -2, !c.fat) << "knocked back: " << slowest;
  for (auto& p : passengers) {
    ASSERT_TRUE(p) << "every passenger stays in the world";
    for (auto& part : p->jointsManager->RBJoints) {
      EXPECT_GT(part->position().y, -0.1f) << p->name() << " on the road";
      EXPECT_LT(part->position().y, 3.0f) << p->name() << " landed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Snakes, CartStrike,
                         ::testing::Values(CartCase{"Fat", true, true, 0}, CartCase{"Thin", false, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace worldtest
