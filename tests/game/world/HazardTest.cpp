// Hazards against the shipped snake and plain bodies: death obstacles, spear traps, fans, boost
// cylinders and rotators.
#include <gtest/gtest.h>

#include "engine/physics/Collision.h"
#include "game/world/BoostCylinder.h"
#include "game/world/DeathObstacle.h"
#include "game/world/Fan.h"
#include "game/world/Rotator.h"
#include "game/world/SpearTrap.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

class HazardTest : public WorldFixture {
 protected:
  SceneObject* Volume(const std::string& name, const Vector3& at, const Vector3& size, bool trigger = true) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  S_Fragment* Segment(int i) { return SnakeBuilder::get->snakeFragments[static_cast<size_t>(i)].Get(); }
  // Moves a volume onto `where` for two frames and away again for two.
  void Pass(SceneObject* volume, const Vector3& where) {
    volume->transform().SetPosition(where);
    StepFrames(2);
    volume->transform().SetPosition(Vector3(0, 0.3f, 30));
    StepFrames(2);
  }
};

TEST_F(HazardTest, EveryEntryOfTheHeadIntoADeathObstacleCostsASegment) {
  Floor();
  ASSERT_NE(Snake(), nullptr);
  StepFrames(20);
  ASSERT_EQ(Segments(), 6);
  SceneObject* spikes = Volume("Spikes", {0, 0.3f, 30}, {0.4f, 0.4f, 0.4f});
  spikes->AddComponent<DeathObstacle>();
  StepFrame();

  // The last body segment, well away from the head, passes unharmed.
  Pass(spikes, Segment(Segments() - 2)->transform()->position());
  StepFrames(40);
  EXPECT_EQ(Segments(), 6);

  Pass(spikes, Segment(0)->transform()->position());
  Pass(spikes, Segment(0)->transform()->position());
  StepFrames(40);  // each removal takes 0.6 s
  EXPECT_EQ(Segments(), 4);
}

TEST_F(HazardTest, SpearsKillTheSnakeOnlyThroughItsHead) {
  Floor();
  SnakeController* snake = Snake();
  ASSERT_NE(snake, nullptr);
  StepFrames(20);
  SceneObject* spears = Volume("Spears", {0, 0.3f, 30}, {0.4f, 0.4f, 0.4f}, false);
  spears->AddComponent<SpearTrap>();
  StepFrame();

  Pass(spears, Segment(Segments() - 2)->transform()->position());
  EXPECT_FALSE(snake->isDead);
  Pass(spears, Segment(0)->transform()->position());
  EXPECT_TRUE(snake->isDead);
  Pass(spears, Segment(0)->transform()->position());
  EXPECT_EQ(CountLogged("Snake Killed"), 1);
}

struct FanCase {
  const char* name;
  bool fat;
  bool forgetEntries;  // the fan's list emptied after the segments entered
  bool pushes;
};

class FanRule : public HazardTest, public ::testing::WithParamInterface<FanCase> {};

// In free space the fan's push is the only outside force, so the snake's momentum along the
// fan's axis is fanForce × the time the head was pushed.
TEST_P(FanRule, PushesTheThinHeadAlongItsAxisOnceASegmentHasEntered) {
  const FanCase& c = GetParam();
  engine::Physics::SetGravity(Vector3(0));
  SnakeController* snake = Snake();
  ASSERT_NE(snake, nullptr);
  snake->isLarge = c.fat;
  for (auto& f : SnakeBuilder::get->snakeFragments) f->body->SetDrag(0);  // nothing but the fan changes momentum
  SceneObject* volume = Volume("Fan", {0, 0.3f, -2}, {6, 3, 10});
  volume->transform().SetEulerAngles({0, 90, 0});  // blows along +x
  auto* fan = volume->AddComponent<Fan>();
  fan->fanForce = 10;
  StepFrame();
  ASSERT_EQ(fan->s_Fragments.size(), 6u) << "every segment is listed as it enters";
  if (c.forgetEntries) fan->s_Fragments.clear();
  const int steps = 40;
  StepFrames(steps);
  float momentum = 0;
  for (auto& f : SnakeBuilder::get->snakeFragments) momentum += f->body->mass() * f->body->velocity().x;
  if (c.pushes)
    // A push given in a step's stay callback moves the snake in the next step.
    EXPECT_NEAR(momentum, fan->fanForce * 0.02f * (steps - 1), fan->fanForce * 0.02f * 0.5f);
  else
    EXPECT_NEAR(momentum, 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Fans, FanRule,
                         ::testing::Values(FanCase{"thin", false, false, true}, FanCase{"fat", true, false, false},
                                           FanCase{"noEntries", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoostCase {
  const char* name;
  float verticalSpeed;
  bool removeGravity;
  bool bodyOnParent;  // the entering collider's own object has no body
  Vector3 after;
};

class BoostRule : public HazardTest, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(BoostRule, FlingsAnyBodyBackwardsAndLiftsAFallingOne) {
  const BoostCase& c = GetParam();
  engine::Physics::SetGravity(Vector3(0));
  SceneObject* cylinder = Volume("Boost", {0, 0, 0}, {1, 1, 1});
  auto* boost = cylinder->AddComponent<BoostCylinder>();
  boost->removeGravity = c.removeGravity;
  const Vector3 start(0.5f, c.verticalSpeed, 0);
  RigidBody* ball = Ball("Crate", {0, c.verticalSpeed < 0 ? 0.9f : -0.9f, 0}, start, 0.2f);
  if (c.bodyOnParent) {
    engine::DestroyImmediate(ball->GetComponent<engine::SphereCollider>());
    SceneObject* shell = engine::CreateObject("Shell", ball->transform());
    shell->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
  }
  ASSERT_TRUE(StepUntil([&] { return ball->velocity() != start; }, 30) != c.bodyOnParent);
  EXPECT_NEAR(glm::length(ball->velocity() - c.after), 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Boosts, BoostRule,
    ::testing::Values(BoostCase{"falling", -3, true, false, {0.5f, 1, -15}},
                      BoostCase{"rising", 2, true, false, {0.5f, 2, -15}},
                      BoostCase{"fallingKeepsItWithoutRemoveGravity", -3, false, false, {0.5f, -3, -15}},
                      BoostCase{"colliderWithoutItsOwnBody", -3, true, true, {0.5f, -3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HazardTest, ARotatorTurnsItsObjectOrItsChildAboutTheirOwnAxes) {
  SceneObject* blades = runtime().CreateObject("Blades");
  blades->transform().SetEulerAngles({90, 0, 0});
  auto* spin = blades->AddComponent<Rotator>();
  spin->rotateDir = {0, 0, 1};
  spin->rotateSpeed = 90;
  SceneObject* mill = runtime().CreateObject("Mill");
  SceneObject* sail = runtime().CreateObject("Sail", &mill->transform());
  auto* childSpin = mill->AddComponent<Rotator>();
  childSpin->rotateDir = {0, 2, 0};
  childSpin->rotateSpeed = 45;
  childSpin->rotateChild = sail;
  StepSeconds(1);
  const float dt = 1.0f / fps;
  const float seconds = dt * static_cast<float>(runtime().time().frameCount);
  // About its own z, which the first turn laid along world −y.
  Quaternion expected = engine::math::Euler(Vector3(90, 0, 0)) * engine::math::Euler(Vector3(0, 0, 90 * seconds));
  EXPECT_NEAR(std::abs(glm::dot(blades->transform().rotation(), expected)), 1, 1e-4f);
  EXPECT_NEAR(sail->transform().localEulerAngles().y, 90 * seconds, 0.05f);
  EXPECT_NEAR(std::abs(glm::dot(mill->transform().rotation(), Quaternion(1, 0, 0, 0))), 1, 1e-6f);
}

}  // namespace
}  // namespace worldtest
