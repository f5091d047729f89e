// Explosive barrels: delays and speeds over distance, the chain from barrel to barrel, what sets
// one off, dead barrels and dead pawns, and the register of pawns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "game/world/ExplosionBarrel.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

// A pawn that keeps what hit it and when.
class HitLog : public Pawn {
 public:
  // One recorded hit; the time is the engine clock when Hit ran, so a test gets a delay by
  // subtracting a clock reading it took before the blast.
  struct Entry {
    float time;
    Vector3 velocity;
    engine::Behaviour* who;
  };
  std::vector<Entry> hits;
  bool dead = false;
  // Only records and never sets dead, so a pawn struck twice shows two entries and the size of
  // hits proves how many blasts reached it.
  void Hit(engine::Behaviour* who, const Vector3& velocity) override {
    hits.push_back({engine::Time::time(), velocity, who});
  }
  bool IsDead() override { return dead; }
};

constexpr float kPi = 3.1415927f;

class ExplosionBarrelTest : public WorldFixture {
 protected:
  // The barrel gets no collider here: these tests set it off by calling Hit or by another barrel's
  // blast, and the one that needs contact adds its own volume.
  ExplosionBarrel* Barrel(const Vector3& at) {
    SceneObject* o = runtime().CreateObject("Barrel");
    o->transform().SetPosition(at);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Cylinder(0.4f, 1.2f));
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::make_shared<engine::Material>());
    return o->AddComponent<ExplosionBarrel>();
  }
  // The pawn has neither body nor collider, so a blast can reach it only through its position, not
  // through physics contact.
  HitLog* Target(const std::string& name, const Vector3& at) {
    SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<HitLog>();
  }
};

TEST_F(ExplosionBarrelTest, DelayAndSpeedGrowWithDistanceUpToTheRadius) {
  ExplosionBarrel* barrel = Barrel({1, 0, 2});  // defaults: radius 10, power 15
  // The expected values follow from distance d and radius 10: normalized is 1 − d/10, delay is 0.2
  // s × d/10 and speed is 15 × 0.75 × π × d³. At 5 m that gives 0.5, 0.1 s and a cube of 125.
  struct Case {
    Vector3 offset;
    bool reached;
    float normalized, delay, speed;
  } cases[] = {
      {{0, 0, 0}, true, 1, 0, 0},
      {{3, 0, 4}, true, 0.5f, 0.1f, 15 * 0.75f * kPi * 125},  // 5 m: ≈ 4417.86 m/s
      {{0, 0, -10}, true, 0, 0.2f, 15 * 0.75f * kPi * 1000},  // exactly at the radius
      {{0, 0, -10.01f}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ExplosionBarrel::ExplosionData data;
    // A stale value that must be overwritten: the out-of-reach case expects a delay of 0, so
    // leaving the field untouched there would fail.
    data.explodeDelay = 99;
    bool reached = barrel->CalculateVelocityOverDistance(Vector3(1, 0, 2) + c.offset, data);
    EXPECT_EQ(reached, c.reached) << glm::length(c.offset);
    EXPECT_NEAR(data.explosionNormalized, c.normalized, 1e-6f);
    EXPECT_NEAR(data.explodeDelay, c.delay, 1e-6f);
    EXPECT_NEAR(glm::length(data.explosionVelocity), c.speed, c.speed * 1e-5f);
    // A zero velocity has no direction, and normalizing it would give NaN, so the case at the
    // barrel's own position skips this check.
    if (c.speed > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(data.explosionVelocity), glm::normalize(c.offset)), 1, 1e-6f);
    }
  }
  EXPECT_NEAR(15 * 0.75f * kPi * 125, 4417.86f, 0.01f);
}

TEST_F(ExplosionBarrelTest, AHitBlowsItUpAndHitsEveryLivePawnInReachAfterItsDelay) {
  ExplosionBarrel* a = Barrel({0, 0, 0});
  // The template holds nothing but a name, which is enough to find the spawned effect afterwards
  // and read its position.
  auto boom = std::make_shared<engine::ObjectTemplate>(engine::DataValue::Parse(R"({"name": "Boom"})", "boom"), "boom");
  a->explosionPrefab = boom;
  HitLog* near = Target("near", {5, 0, 0});
  HitLog* atBarrel = Target("at barrel", {0, 0, 0});
  HitLog* edge = Target("edge", {0, 0, 10});
  HitLog* beyond = Target("beyond", {0, 0, -10.01f});
  HitLog* dead = Target("dead", {2, 0, 0});
  dead->dead = true;
  StepFrame();

  const float t0 = engine::Time::time();
  a->Hit(nullptr, Vector3(0));
  EXPECT_TRUE(a->IsDead());
  EXPECT_FALSE(a->GetComponent<engine::MeshRenderer>()->enabled());
  SceneObject* fx = runtime().Find("Boom");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform().position(), Vector3(0, 1, 0));
  // Comes while the delayed hits are still pending; a second blast would give the pawns in reach
  // two entries and break the size checks below.
  a->Hit(nullptr, Vector3(0));  // dead: nothing more
  StepSeconds(0.5f);

  // A wait can end only on a frame, so a hit may come up to one frame after its exact delay, but
  // not before it.
  const float frame = 1.0f / fps;
  struct Expect {
    HitLog* pawn;
    float delay;
    float speed;
  } expects[] = {{near, 0.1f, 15 * 0.75f * kPi * 125}, {atBarrel, 0, 0}, {edge, 0.2f, 15 * 0.75f * kPi * 1000}};
  for (const Expect& e : expects) {
    ASSERT_EQ(e.pawn->hits.size(), 1u) << e.pawn->name();
    const auto& h = e.pawn->hits[0];
    EXPECT_GE(h.time - t0, e.delay - 1e-4f) << e.pawn->name();
    EXPECT_LE(h.time - t0, e.delay + frame + 1e-4f) << e.pawn->name();
    // The added 1e-6 keeps a tolerance for the pawn at the barrel, whose expected speed of 0 makes
    // the relative part vanish.
    EXPECT_NEAR(glm::length(h.velocity), e.speed, e.speed * 1e-5f + 1e-6f);
    EXPECT_EQ(h.who, nullptr);
  }
  EXPECT_TRUE(beyond->hits.empty());
  EXPECT_TRUE(dead->hits.empty());
}

TEST_F(ExplosionBarrelTest, BarrelsInReachOfEachOtherGoOffInAChain) {
  // With 8 m between neighbours and a radius of 10, a reaches b but not c at 16 m, and b is 12 m
  // from the far pawn, so the blast has to pass through every barrel in turn.
  ExplosionBarrel* a = Barrel({0, 0, 0});
  ExplosionBarrel* b = Barrel({8, 0, 0});
  ExplosionBarrel* c = Barrel({16, 0, 0});
  HitLog* far = Target("far", {20, 0, 0});  // only c reaches it
  StepFrame();
  const float t0 = engine::Time::time();
  a->Hit(nullptr, Vector3(0));
  StepSeconds(1);
  EXPECT_TRUE(b->IsDead());
  EXPECT_TRUE(c->IsDead());
  ASSERT_EQ(far->hits.size(), 1u);
  // a → b after 0.16 s, b → c after 0.16 s, c → far after 0.08 s; each wait starts on a frame.
  EXPECT_GE(far->hits[0].time - t0, 0.16f + 0.16f + 0.08f - 1e-4f);
  EXPECT_LE(far->hits[0].time - t0, 0.40f + 3.0f / fps + 1e-4f);
  // The pawn is 4 m from c, so the cube is 64 and the speed about 2262 m/s, which shows the hit
  // was measured from c and not from a or b.
  EXPECT_NEAR(glm::length(far->hits[0].velocity), 15 * 0.75f * kPi * 64, 1);
}

TEST_F(ExplosionBarrelTest, AnExplosionBreaksADestructibleProp) {
  ExplosionBarrel* barrel = Barrel({0, 0.6f, 0});
  Destructionobject* prop = Prop("Crate", {3, 0.5f, 0}, {1, 1, 1}, 6);
  StepFrames(3);
  barrel->Hit(nullptr, Vector3(0));
  StepFrames(20);
  EXPECT_TRUE(prop->isDead);
  // 4417 m/s and more come in; the parts leave at no more than the 15 m/s clamp.
  for (auto& part : prop->downscaleObjects) EXPECT_LE(glm::length(part->GetComponent<RigidBody>()->velocity()), 15.5f);
}

TEST_F(ExplosionBarrelTest, ABodyRunningIntoTheBarrelSetsItOff) {
  ExplosionBarrel* barrel = Barrel({0, 0.5f, 0});
  // Has to be added by hand, since contact with the barrel is noticed only through a collider; as
  // a trigger it lets the ball pass in instead of bouncing off.
  auto* volume = barrel->gameObject()->AddComponent<engine::BoxCollider>();
  volume->SetSize({0.8f, 1.2f, 0.8f});
  volume->SetTrigger(true);
  HitLog* crate = Target("crate", {3, 0.5f, 0});
  SceneObject* rock = runtime().CreateObject("Rock");  // no body: passes without a spark
  rock->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.3f));
  rock->transform().SetPosition({0, 0.5f, 0});
  StepFrames(5);
  EXPECT_FALSE(barrel->IsDead());
  Ball("Head", {0, 0.5f, -1.5f}, {0, 0, 4});
  StepFrames(40);
  EXPECT_TRUE(barrel->IsDead());
  // The crate stands 3 m off, so its hit follows 0.06 s after the contact; exactly one entry means
  // the contact caused a single blast.
  EXPECT_EQ(crate->hits.size(), 1u);
}

// What sets a shipped barrel off through its trigger volume: what really strikes it does; a food
// item resting beside it (as on the track before the run) or a carried kinematic body does not.
enum class Striker { SnakeHead, Fragment, ThrownPiece, BarrelBlast, Food, KinematicBody };

struct StrikeCase {
  const char* name;
  Striker striker;
  bool setsOff;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StrikeCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name << (c.setsOff ? " sets it off" : " does not"); }

class BarrelStrike : public ExplosionBarrelTest, public ::testing::WithParamInterface<StrikeCase> {
 protected:
  // Searches the whole hierarchy, so the barrel component need not sit on the template's root;
  // gives null if there is none.
  static ExplosionBarrel* BarrelIn(SceneObject* root) {
    auto all = root->GetComponentsInChildren<ExplosionBarrel>(true);
    return all.empty() ? nullptr : all[0];
  }
};

TEST_P(BarrelStrike, OnlyWhatStrikesTheBarrelSetsItOff) {
  const StrikeCase& c = GetParam();
  Floor();
  SceneObject* root = Shipped("world/ExplosiveBarrel.template.json", Vector3(0));  // volume: 0.7 × 1 × 0.7 m at y 0.5
  ASSERT_NE(root, nullptr);
  ExplosionBarrel* barrel = BarrelIn(root);
  ASSERT_NE(barrel, nullptr);

  // Placed first; what strikes only later must not set it off while it stands there.
  std::function<void()> strike;
  switch (c.striker) {
    case Striker::SnakeHead:
      ASSERT_NE(Snake(Vector3(0, 0.5f, 0)), nullptr);
      break;
    case Striker::Fragment: {
      // Overlapping the volume: whole, it is a frozen body; broken, its fragments fly free.
      Destructionobject* crate = Prop("Crate", {0.55f, 0.5f, 0}, Vector3(0.5f), 6);
      // The crate spans x 0.30 to 0.80 and the volume ends at 0.35, so the two overlap by 5 cm
      // from the start. The hit points along −x, driving the fragments into the barrel.
      strike = [crate] { crate->Hit(nullptr, Vector3(-5, 0, 0)); };
      break;
    }
    case Striker::ThrownPiece: {
      SceneObject* fence = Shipped("world/Fence.template.json", {0, 0, 0.6f});
      ASSERT_NE(fence, nullptr);
      auto* prop = fence->GetComponent<Destructionobject>();
      strike = [prop] { prop->Hit(nullptr, Vector3(0, 0, -10)); };  // pieces thrown at −3 m/s towards it
      break;
    }
    case Striker::BarrelBlast: {
      // At 2 m, with the default radius of 10, the blast arrives 0.04 s after the first barrel
      // goes off.
      SceneObject* other = Shipped("world/ExplosiveBarrel.template.json", {2, 0, 0});
      ASSERT_NE(other, nullptr);
      ExplosionBarrel* first = BarrelIn(other);
      strike = [first] { first->Hit(nullptr, Vector3(0)); };
      break;
    }
    case Striker::Food: {
      auto tpl = engine::Resources::Load<engine::ObjectTemplate>("Food");
      ASSERT_TRUE(tpl);
      ASSERT_NE(engine::Instantiate(tpl, Vector3(0, 0.5f, 0), Quaternion(1, 0, 0, 0)), nullptr);
      break;
    }
    case Striker::KinematicBody: {
      RigidBody* cart = Ball("Cart", {0, 0.5f, -2}, Vector3(0));
      cart->SetKinematic(true);
      auto* driver = cart->gameObject()->AddComponent<FixedDriver>();
      engine::Ref<RigidBody> carried = cart;
      // The driver gets its step only now, so the cart rests outside the volume during the first
      // check. From z −2 at 0.1 m a step, its centre reaches the barrel's after 20 steps. The Ref
      // is tested each time because the step may outlive the body.
      strike = [driver, carried] {
        driver->step = [carried] {
          if (carried) carried->MovePosition(carried->position() + Vector3(0, 0, 0.1f));  // 5 m/s through it
        };
      };
      break;
    }
  }
  StepFrames(5);
  // Empty for the snake and the food, which already overlap the volume when placed: the snake may
  // have set the barrel off by now, so there is no untouched state to check.
  if (strike) {
    EXPECT_FALSE(barrel->IsDead()) << "set off before it was struck";
    strike();
  }
  StepFrames(50);
  EXPECT_EQ(barrel->IsDead(), c.setsOff);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Strikers, BarrelStrike,
    ::testing::Values(StrikeCase{"snakeSegment", Striker::SnakeHead, true},
                      StrikeCase{"fragment", Striker::Fragment, true},
                      StrikeCase{"thrownPiece", Striker::ThrownPiece, true},
                      StrikeCase{"anotherBarrelsBlast", Striker::BarrelBlast, true},
                      StrikeCase{"food", Striker::Food, false},
                      StrikeCase{"kinematicNonStriker", Striker::KinematicBody, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplosionBarrelTest, PawnsJoinTheRegisterWhenMadeAndLeaveItWhenDestroyed) {
  // The register is static and may already hold other pawns, so the checks count from this size,
  // not from zero.
  size_t before = Pawn::allPawns.size();
  HitLog* p = Target("p", {0, 0, 0});
  ExplosionBarrel* b = Barrel({1, 0, 0});
  EXPECT_EQ(Pawn::allPawns.size(), before + 2);
  // No frame is stepped anywhere in this test: joining and leaving must both take effect at once.
  engine::DestroyImmediate(p->gameObject());
  EXPECT_EQ(Pawn::allPawns.size(), before + 1);
  // The size alone would also fit if the wrong entry had been removed; the barrel, added last,
  // must still be at the back.
  EXPECT_EQ(Pawn::allPawns.back().Get(), static_cast<Pawn*>(b));
}

}  // namespace
}  // namespace worldtest
