// Food on its own, against a plain head object standing in for the snake's head (the snake's
// controller does no more than call PickUp on the trigger contact and grow): the bob, the
// flight that starts within distToFly and goes at 7 m/s re-aiming every step, the pick-up and
// its effects, the shipped "Food" template; and Coin's delay.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "game/world/Coin.h"
#include "game/world/Food.h"
#include "tests/support/GameFixture.h"

using engine::SceneObject;
using engine::Vector3;

namespace {

// Food whose head is a plain object of the test's.
class FoodOnPlainHead : public Food {
 public:
  engine::Ref<SceneObject> head;

 protected:
  engine::Transform* SnakeHead() const override { return head ? &head->transform() : nullptr; }
};

// What the snake's head does with a food item it touches.
class Eater : public engine::Behaviour {
 public:
  int eaten = 0;
  void OnTriggerEnter(engine::Collider* other) override {
    if (Food* f = other->GetComponent<Food>()) {
      f->PickUp();
      ++eaten;
    }
  }
};

class FoodTest : public testsupport::GameFixture {
 protected:
  // The item as the "Food" template builds it, with a plain head, at `at`.
  FoodOnPlainHead* MakeFood(const Vector3& at, SceneObject* head, float speed = 0, float height = 0) {
    SceneObject* o = engine::CreateObject("Food");
    o->SetLayer(engine::Layers::NameToLayer("Food"));
    o->transform().SetPosition(at);
    auto* trigger = o->AddComponent<engine::SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetRadius(0.4f);
    o->AddComponent<engine::RigidBody>()->SetKinematic(true);
    o->AddComponent<engine::TrailRenderer>();
    auto* f = o->AddComponent<FoodOnPlainHead>();
    f->head = head;
    f->pingPongSpeed = speed;
    f->height = height;
    return f;
  }
  SceneObject* MakeHead(const Vector3& at) {
    SceneObject* h = engine::CreateObject("Head");
    h->transform().SetPosition(at);
    h->AddComponent<engine::RigidBody>()->SetUseGravity(false);
    h->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
    h->AddComponent<Eater>();
    return h;
  }
};

struct BobCase {
  float height, speed;
  int frames;
  float expectedLift;
};

TEST_F(FoodTest, ItBobsFromItsStartUpByHeightAndBackAsAPingPong) {
  fps = 60;
  // A speed of 60 a second moves the phase by one a frame.
  const BobCase cases[] = {
      {0.5f, 60, 1, 0.5f},  {0.5f, 60, 2, 0},   {0.5f, 30, 1, 0.25f}, {0.5f, 30, 3, 0.25f},
      {0.5f, 15, 6, 0.25f}, {0.5f, 60, 3, 0.5f}, {0, 60, 1, 0},      {0.5f, 0, 5, 0},
  };
  for (const BobCase& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height) + ", speed " + std::to_string(c.speed) + ", frames " +
                 std::to_string(c.frames));
    FoodOnPlainHead* f = MakeFood(Vector3(1, 2, 3), nullptr, c.speed, c.height);
    EXPECT_EQ(f->startPos, Vector3(1, 2, 3));
    StepFrames(c.frames);
    Vector3 p = f->transform()->position();
    EXPECT_NEAR(p.y, 2 + c.expectedLift, 1e-4);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    engine::DestroyImmediate(f->gameObject());
  }
}

struct FlightStartCase {
  float headDistance;
  bool flies;
};

TEST_F(FoodTest, TheFlightStartsWhenTheHeadIsWithinDistToFlyAndTurnsTheTrailOn) {
  const FlightStartCase cases[] = {{2.0f, true}, {3.0f, true}, {3.01f, false}, {10, false}};
  for (const FlightStartCase& c : cases) {
    SCOPED_TRACE("head at " + std::to_string(c.headDistance));
    SceneObject* head = MakeHead(Vector3(0, 0, 20 + c.headDistance));
    FoodOnPlainHead* f = MakeFood(Vector3(0, 0, 20), head);
    EXPECT_FALSE(f->trail->enabled());
    StepFrame();
    EXPECT_EQ(f->flyToSnake, c.flies);
    EXPECT_EQ(f->trail->enabled(), c.flies);
    EXPECT_NEAR(f->distance, c.headDistance, 1e-4);
    engine::DestroyImmediate(f->gameObject());
    engine::DestroyImmediate(head);
  }
}

TEST_F(FoodTest, InFlightItMoves7MetresASecondStraightAtTheHeadAndReaimsEveryStep) {
  fps = 50;  // one physics step (0.02 s) a frame
  SceneObject* head = MakeHead(Vector3(0, 0, 2.5f));
  FoodOnPlainHead* f = MakeFood(Vector3(0, 0, 0), head, 2, 0.3f);
  StepFrame();  // the head is near: the flight begins
  ASSERT_TRUE(f->flyToSnake);
  Vector3 before = f->transform()->position();
  StepFrame();
  Vector3 step = f->transform()->position() - before;
  EXPECT_NEAR(glm::length(step), 0.14f, 1e-4);
  EXPECT_NEAR(glm::dot(glm::normalize(step), glm::normalize(head->transform().position() - before)), 1, 1e-4);

  // The head moves aside: the next step aims at where it is now.
  head->transform().SetPosition(Vector3(2, 0, 2));
  before = f->transform()->position();
  StepFrame();
  step = f->transform()->position() - before;
  EXPECT_NEAR(glm::length(step), 0.14f, 1e-4);
  EXPECT_NEAR(glm::dot(glm::normalize(step), glm::normalize(Vector3(2, 0, 2) - before)), 1, 1e-3);

  // Far away again, it still flies: an item never goes back to rest.
  head->transform().SetPosition(Vector3(0, 0, 100));
  StepFrames(3);
  EXPECT_TRUE(f->flyToSnake);
  EXPECT_GT(f->transform()->position().z, before.z);
}

TEST_F(FoodTest, TheHeadsTriggerContactPicksItUpOnce) {
  fps = 50;
  SceneObject* head = MakeHead(Vector3(0, 0, 2.5f));
  FoodOnPlainHead* f = MakeFood(Vector3(0, 0, 0), head);
  engine::Ref<SceneObject> item = f->gameObject();
  for (int i = 0; i < 50 && item; ++i) StepFrame();
  EXPECT_FALSE(item) << "the item never reached the head";
  EXPECT_EQ(head->GetComponent<Eater>()->eaten, 1);
}

TEST_F(FoodTest, PickUpMakesEachEffectWhereTheItemIsAndRemovesIt) {
  auto sparks = engine::AssetDatabase::Current()->Load<engine::ObjectTemplate>("levels/common/FoodPickUp.template.json");
  ASSERT_TRUE(sparks);
  struct Case {
    std::vector<std::shared_ptr<engine::ObjectTemplate>> effects;
  };
  const Case cases[] = {{{}}, {{sparks}}, {{sparks, sparks}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effects.size()) + " effects");
    FoodOnPlainHead* f = MakeFood(Vector3(3, 1, 7), nullptr);
    f->pickUpParticles = c.effects;
    engine::Ref<SceneObject> item = f->gameObject();
    size_t objectsBefore = runtime().Objects().size();
    f->PickUp();
    std::vector<SceneObject*> made;
    for (SceneObject* o : runtime().Objects())
      if (o->name() == "FoodPickUp") made.push_back(o);
    ASSERT_EQ(made.size(), c.effects.size());
    for (SceneObject* o : made) {
      EXPECT_EQ(o->transform().position(), Vector3(3, 1, 7));
      EXPECT_EQ(o->transform().rotation(), engine::Quaternion(1, 0, 0, 0));
      EXPECT_EQ(o->transform().parent(), nullptr);
    }
    EXPECT_EQ(runtime().Objects().size(), objectsBefore + c.effects.size() - 1);  // the item is going
    StepFrame();
    EXPECT_FALSE(item);
    for (SceneObject* o : made) engine::DestroyImmediate(o);
  }
}

TEST_F(FoodTest, TheShippedTemplateIsATriggerOnAStillBodyWithItsTrailOff) {
  auto tpl = engine::Resources::Load<engine::ObjectTemplate>("Food");
  ASSERT_TRUE(tpl);
  SceneObject* o = engine::Instantiate(tpl, Vector3(0, 0, 5), engine::Quaternion(1, 0, 0, 0));
  ASSERT_NE(o, nullptr);
  auto* f = o->GetComponent<Food>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->startPos, Vector3(0, 0, 5));
  ASSERT_TRUE(f->trail);
  EXPECT_FALSE(f->trail->enabled());
  ASSERT_TRUE(f->body);
  EXPECT_FALSE(f->body->useGravity());
  auto* collider = o->GetComponent<engine::Collider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->isTrigger());
  EXPECT_GT(f->pingPongSpeed, 0);
  EXPECT_GT(f->height, 0);
  EXPECT_FLOAT_EQ(f->distToFly, 3);
  EXPECT_FALSE(f->pickUpParticles.empty());
  EXPECT_EQ(errorCount(), 0);
}

TEST(CoinTest, EachCoinWaitsBetween02And06SecondsBeforeItFlies) {
  engine::Runtime runtime;
  std::set<float> seen;
  for (int i = 0; i < 50; ++i) {
    auto* c = engine::CreateObject("Coin")->AddComponent<Coin>();
    EXPECT_GE(c->delayToFly, 0.2f);
    EXPECT_LE(c->delayToFly, 0.6f);
    seen.insert(c->delayToFly);
  }
  EXPECT_GT(seen.size(), 10u);
}

}  // namespace
