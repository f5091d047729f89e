// Destructible props: the cut at start, the contact rule in its order, the clamp of the incoming
// velocity, lives and parts per life, dropping the parts above, shrinking away, InstaKill, and
// the rigid-pieces kind (the shipped fence among them).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "tests/game/world/WorldFixture.h"

namespace worldtest {
namespace {

class DestructionobjectTest : public WorldFixture {
 protected:
  // Steps until the prop's break routine has ended.
  bool FinishBreak(Destructionobject* prop) {
    StepFrame();
    return StepUntil([&] { return !prop->shatterRoutine.IsRunning(); });
  }
  int Freed(Destructionobject* prop) const { return static_cast<int>(prop->totalPartsCount) - static_cast<int>(prop->m_parts.size()); }
};

TEST_F(DestructionobjectTest, APropIsCutAtStartIntoHiddenFragmentsUnderItAndFrozen) {
  Destructionobject* prop = Prop("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10, [](Destructionobject& d) { d.livesCount = 3; });
  StepFrames(3);
  EXPECT_TRUE(prop->isShattered);
  ASSERT_EQ(prop->m_parts.size(), 10u);
  EXPECT_EQ(prop->totalPartsCount, 10);
  EXPECT_EQ(prop->partsPerLive, 3);
  EXPECT_EQ(prop->livesPercent, 100);
  for (auto& part : prop->m_parts) {
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->activeSelf());
    EXPECT_EQ(part->layer(), 6);
    auto* collider = part->GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->convex());
    EXPECT_TRUE(part->transform().IsChildOf(prop->transform()));
  }
  auto* body = prop->GetComponent<RigidBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(prop->GetComponent<engine::MeshRenderer>()->enabled());
}

// The contact rule: each test in its order, the first that applies ends the handling.
struct ContactCase {
  const char* name;
  float speed;  // m/s of the striking ball
  std::function<void(Destructionobject&, RigidBody& ball, WorldFixture&)> arrange;
  bool breaks;
  const char* logLine;  // the line the contact writes, "" for none
};

class ContactRule : public DestructionobjectTest, public ::testing::WithParamInterface<ContactCase> {};

// Counts the contacts its prop is told of, so a row that breaks nothing still shows it was struck.
class StrikeCounter : public engine::Behaviour {
 public:
  int enters = 0;
  void OnCollisionEnter(const engine::Collision&) override { ++enters; }
};

TEST_P(ContactRule, DecidesWhetherAStrikeBreaksTheProp) {
  const ContactCase& c = GetParam();
  Destructionobject* prop = Prop("Prop", {0, 0.5f, 0}, {1, 1, 0.5f}, 6);
  StepFrames(3);  // cut and frozen
  RigidBody* ball = Ball("Ball", {0, 0.5f, -0.85f}, {0, 0, c.speed});
  if (c.arrange) c.arrange(*prop, *ball, *this);
  auto* struck = prop->gameObject()->AddComponent<StrikeCounter>();
  StepFrames(30);
  EXPECT_GE(struck->enters, 1) << "the ball never reached the prop";
  EXPECT_EQ(prop->isDead, c.breaks);
  EXPECT_EQ(Freed(prop), c.breaks ? 6 : 0);
  const char* lines[] = {"Destruction fixed on : Prop", "Prop shattered by: Ball",
                         "<color=green> Skip break by Ball, velocity to low:1.99 </color>"};
  for (const char* line : lines) EXPECT_EQ(Logged(line), std::string(line) == c.logLine) << line;
}

INSTANTIATE_TEST_SUITE_P(
    InOrder, ContactRule,
    ::testing::Values(
        ContactCase{"contactsOff", 5, [](Destructionobject& p, RigidBody&, WorldFixture&) { p.destroyOnCollide = false; },
                    false, ""},
        // Static comes before the rigid-body test: no error line for it.
        ContactCase{"staticStriker", 5,
                    [](Destructionobject&, RigidBody& b, WorldFixture&) { b.gameObject()->SetStatic(true); }, false, ""},
        ContactCase{"ownColliderPrevented", 5,
                    [](Destructionobject& p, RigidBody&, WorldFixture&) {
                      p.preventCollision.push_back(p.GetComponent<engine::BoxCollider>());
                    },
                    false, ""},
        // The ball's collider moves with a body on its parent: its own object has none.
        ContactCase{"strikerObjectWithoutBody", 5,
                    [](Destructionobject&, RigidBody& b, WorldFixture&) {
                      SceneObject* shell = engine::CreateObject("Ball", b.transform());
                      shell->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
                      b.GetComponent<engine::SphereCollider>()->SetRadius(0.05f);
                    },
                    false, "Destruction fixed on : Prop"},
        ContactCase{"shrinkingPart", 5,
                    [](Destructionobject& p, RigidBody& b, WorldFixture&) { p.downscaleObjects.push_back(b.gameObject()); },
                    false, ""},
        ContactCase{"sameRoot", 5,
                    [](Destructionobject& p, RigidBody& b, WorldFixture&) {
                      b.transform()->SetParent(p.transform());
                    },
                    false, ""},
        ContactCase{"speed1_99", 1.99f, {}, false, "<color=green> Skip break by Ball, velocity to low:1.99 </color>"},
        ContactCase{"speedExactly2", 2, {}, true, "Prop shattered by: Ball"}),
    [](const auto& info) { return std::string(info.param.name); });

// Incoming velocities longer than 15 m/s are cut to 15; with the explosion push each freed part
// then gets 15 × (1 − d / 10) m/s at d metres from the break point.
TEST_F(DestructionobjectTest, TheIncomingVelocityIsClampedTo15BeforeThePartsAreThrown) {
  struct Case {
    float incoming;
    float strength;
  } cases[] = {{30, 15}, {15, 15}, {10, 10}};
  engine::Physics::SetGravity(Vector3(0));
  float x = 0;
  for (const Case& c : cases) {
    Destructionobject* prop = Prop("Prop", {x, 0.5f, 0}, {1, 1, 1}, 8);
    x += 4;
    StepFrames(3);
    const Vector3 point = prop->transform()->position() + Vector3(0, 0, -0.5f);
    prop->ShatterObject(point, Vector3(0, 0, c.incoming));
    ASSERT_TRUE(StepUntil([&] { return !prop->downscaleObjects.empty(); }));
    ASSERT_EQ(prop->downscaleObjects.size(), 8u);
    for (auto& part : prop->downscaleObjects) {
      RigidBody* body = part->GetComponent<RigidBody>();
      float d = glm::length(body->worldCenterOfMass() - point);
      EXPECT_NEAR(glm::length(body->velocity()), c.strength * (1 - d / 10), 0.02f) << "incoming " << c.incoming;
      EXPECT_FLOAT_EQ(body->mass(), 15);
      EXPECT_FALSE(body->isKinematic());
    }
  }
}

struct LivesCase {
  int lives;
  std::vector<int> freedPerHit;
  std::vector<float> percentAfterHit;
};

class Lives : public DestructionobjectTest, public ::testing::WithParamInterface<LivesCase> {};

TEST_P(Lives, EachHitFreesPartsPerLifeAndTheLastLifeTakesTheRest) {
  const LivesCase& c = GetParam();
  Destructionobject* prop = Prop("Prop", {0, 0.5f, 0}, {2, 1, 0.5f}, 10, [&](Destructionobject& d) { d.livesCount = c.lives; });
  int shatters = 0, destroys = 0;
  prop->onShatter.AddListener([&] { ++shatters; });
  prop->onDestroy.AddListener([&] { ++destroys; });
  StepFrames(3);
  ASSERT_EQ(prop->m_parts.size(), 10u);
  const Vector3 point(-1, 0.5f, 0);
  for (size_t hit = 0; hit < c.freedPerHit.size(); ++hit) {
    size_t before = prop->m_parts.size();
    prop->ShatterObject(point, Vector3(0, 0, 5));
    ASSERT_TRUE(FinishBreak(prop));
    EXPECT_EQ(static_cast<int>(before - prop->m_parts.size()), c.freedPerHit[hit]) << "hit " << hit;
    EXPECT_FLOAT_EQ(prop->livesPercent, c.percentAfterHit[hit]) << "hit " << hit;
    bool last = hit + 1 == c.freedPerHit.size();
    EXPECT_EQ(prop->isDead, last);
    EXPECT_EQ(shatters, static_cast<int>(last ? hit : hit + 1));
    EXPECT_EQ(destroys, last ? 1 : 0);
  }
  EXPECT_EQ(prop->livesCount, 0);
  EXPECT_FALSE(prop->GetComponent<engine::MeshRenderer>()->enabled());
  EXPECT_EQ(prop->m_startMat, prop->GetComponent<engine::MeshRenderer>()->sharedMaterial());
}

INSTANTIATE_TEST_SUITE_P(TenParts, Lives,
                         ::testing::Values(LivesCase{3, {3, 3, 4}, {70, 40, 0}}, LivesCase{1, {10}, {0}},
                                           LivesCase{4, {2, 2, 2, 4}, {80, 60, 40, 0}}));

TEST_F(DestructionobjectTest, TheNearestPartsToTheHitGoFirst) {
  Destructionobject* prop = Prop("Wall", {0, 1, 0}, {4, 2, 0.4f}, 20, [](Destructionobject& d) { d.livesCount = 4; });
  StepFrames(3);
  const Vector3 point(-2, 1, 0);
  std::vector<float> distances;
  for (auto& p : prop->m_parts) distances.push_back(glm::length(p->transform().position() - point));
  std::sort(distances.begin(), distances.end());
  prop->ShatterObject(point, Vector3(0, 0, 5));
  ASSERT_TRUE(FinishBreak(prop));
  ASSERT_EQ(prop->downscaleObjects.size(), 5u);
  for (auto& p : prop->m_parts) EXPECT_GE(glm::length(p->transform().position() - point), distances[4] - 1e-4f);
}

// removeHigherParts drops the parts strictly above a freed part and less than 0.3 m from it
// across; the parts are placed by hand so the bounds can be hit exactly.
TEST_F(DestructionobjectTest, RemoveHigherPartsDropsOnlyPartsStrictlyAboveAndCloserThan0_3) {
  engine::Physics::SetGravity(Vector3(0));
  Destructionobject* prop = Prop("Tower", {0, 0, 0}, {1, 1, 1}, 4, [](Destructionobject& d) {
    d.livesCount = 2;
    d.removeHigherParts = true;
    d.explosionFoce = false;
  });
  StepFrames(3);
  for (auto& p : prop->m_parts) engine::Destroy(p.Get());
  prop->m_parts.clear();
  auto part = [&](const char* name, const Vector3& at) {
    SceneObject* o = engine::CreateObject(name, prop->transform());
    o->transform().SetPosition(at);
    o->SetActive(false);
    prop->m_parts.push_back(o);
    return o;
  };
  SceneObject* base = part("base", {0, 0, 0});
  SceneObject* above = part("above", {0, 0.5f, 0});
  SceneObject* aboveNear = part("above 0.29 across", {0.29f, 0.5f, 0});
  SceneObject* aboveAt = part("above 0.3 across", {0.3f, 0.5f, 0});
  SceneObject* level = part("level 0.1 across", {0, 0, 0.1f});
  prop->totalPartsCount = 5;
  prop->partsPerLive = 1;

  prop->ShatterObject(Vector3(0, -1, 0), Vector3(0));  // base is nearest; no push
  ASSERT_TRUE(FinishBreak(prop));
  auto holds = [](const std::vector<engine::Ref<SceneObject>>& l, SceneObject* o) {
    return std::any_of(l.begin(), l.end(), [o](auto& r) { return r.Get() == o; });
  };
  EXPECT_TRUE(holds(prop->downscaleObjects, base));
  EXPECT_TRUE(holds(prop->downscaleObjects, above));
  EXPECT_TRUE(holds(prop->downscaleObjects, aboveNear));
  EXPECT_TRUE(holds(prop->m_parts, aboveAt));
  EXPECT_TRUE(holds(prop->m_parts, level));
  EXPECT_EQ(prop->m_parts.size(), 2u);
  EXPECT_NE(above->GetComponent<RigidBody>(), nullptr);
  EXPECT_FLOAT_EQ(prop->livesPercent, 40);
}

// Shrinking parts lose 0.45 of local scale per second and go in the frame their world scale's
// length falls to 0.03.
TEST_F(DestructionobjectTest, ShrinkingPartsGoInTheFrameTheirScaleReaches0_03) {
  Destructionobject* prop = Prop("Prop", {0, 0.5f, 0}, {1, 1, 1}, 4);
  prop->destroyType = Destructionobject::EDestroyType::RigidPieces;
  StepFrames(3);
  // Short frames keep x below 2^-5 with the targets, so x − shrink lands on them exactly.
  fps = 400;
  const float shrink = (1.0f / fps) * 0.45f;
  // Start at (x, shrink, shrink): after one frame's shrink y and z are 0 and the world scale's
  // length is exactly x − shrink.
  auto startFor = [&](float length) {
    float x = length + shrink;
    for (int i = 0; i < 64 && x - shrink != length; ++i) x = std::nextafter(x, x - shrink < length ? 1.0f : 0.0f);
    EXPECT_EQ(x - shrink, length);
    return Vector3(x, shrink, shrink);
  };
  struct Case {
    float length;
    bool goes;
  } cases[] = {{0.03f, true}, {0.0299f, true}, {0.0301f, false}};
  std::vector<engine::Ref<SceneObject>> parts;
  for (const Case& c : cases) {
    SceneObject* o = engine::CreateObject("piece");
    o->transform().SetLocalScale(startFor(c.length));
    prop->downscaleObjects.push_back(o);
    parts.push_back(o);
  }
  StepFrame();
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(!parts[i], cases[i].goes) << "length " << cases[i].length;
  EXPECT_EQ(prop->downscaleObjects.size(), 1u);
  StepFrames(2);
  EXPECT_FALSE(parts[2]);
  EXPECT_TRUE(prop->downscaleObjects.empty());
}

TEST_F(DestructionobjectTest, InstaKillOnAnInactivePropOnlyMarksItDeadOnce) {
  Destructionobject* prop = Prop("Statue", {0, 0.5f, 0}, {1, 1, 1}, 6, [](Destructionobject& d) { d.livesCount = 3; });
  StepFrames(3);
  prop->gameObject()->SetActive(false);
  prop->InstaKill();
  EXPECT_TRUE(prop->isDead);
  prop->InstaKill();
  EXPECT_EQ(CountLogged("instakill :Statue"), 1);
  StepFrames(10);
  EXPECT_EQ(prop->m_parts.size(), 6u);
  EXPECT_TRUE(prop->downscaleObjects.empty());
}

TEST_F(DestructionobjectTest, InstaKillOnAnActivePropBreaksEveryPartAtOnce) {
  Destructionobject* prop = Prop("Statue", {0, 0.5f, 0}, {1, 1, 1}, 6, [](Destructionobject& d) { d.livesCount = 3; });
  int destroys = 0;
  prop->onDestroy.AddListener([&] { ++destroys; });
  StepFrames(3);
  prop->InstaKill();
  ASSERT_TRUE(FinishBreak(prop));
  EXPECT_TRUE(prop->isDead);
  EXPECT_TRUE(prop->m_parts.empty());
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(prop->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_EQ(CountLogged("instakill :Statue"), 0);
}

TEST_F(DestructionobjectTest, ABreakAskedForDuringABreakIsIgnored) {
  Destructionobject* prop = Prop("Prop", {0, 0.5f, 0}, {1, 1, 1}, 10, [](Destructionobject& d) { d.livesCount = 5; });
  StepFrames(3);
  prop->ShatterObject(Vector3(0), Vector3(0, 0, 5));
  prop->ShatterObject(Vector3(0), Vector3(0, 0, 5));
  ASSERT_TRUE(FinishBreak(prop));
  prop->ShatterObject(Vector3(0), Vector3(0, 0, 5));
  ASSERT_TRUE(FinishBreak(prop));
  EXPECT_EQ(prop->m_parts.size(), 6u);
  EXPECT_EQ(prop->livesCount, 3);
}

TEST_F(DestructionobjectTest, AHitFreezesThePropAndBreaksItAtItsPosition) {
  Destructionobject* prop = Prop("Prop", {0, 0.5f, 0}, {1, 1, 1}, 5);
  StepFrames(3);
  prop->GetComponent<RigidBody>()->SetKinematic(false);
  prop->Hit(nullptr, Vector3(40, 0, 0));
  EXPECT_TRUE(prop->GetComponent<RigidBody>()->isKinematic());
  ASSERT_TRUE(FinishBreak(prop));
  EXPECT_TRUE(prop->IsDead());
}

TEST_F(DestructionobjectTest, RigidPiecesTurnEveryChildIntoAFreeBodyAndNeverDie) {
  engine::Physics::SetGravity(Vector3(0));
  SceneObject* o = runtime().CreateObject("Gate");
  o->transform().SetPosition({0, 1, 0});
  o->AddComponent<engine::BoxCollider>()->SetSize({3, 1, 0.2f});
  // A beam of its own under the planks: the gate tumbles on its hull.
  o->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box({3, 0.2f, 0.2f}));
  std::vector<SceneObject*> planks;
  for (int i = 0; i < 3; ++i) {
    SceneObject* plank = runtime().CreateObject("Plank", &o->transform());
    plank->transform().SetLocalPosition({i - 1.0f, 0, 0});
    plank->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Box({0.9f, 1, 0.2f}));
    planks.push_back(plank);
  }
  auto* prop = o->AddComponent<Destructionobject>();
  prop->destroyType = Destructionobject::EDestroyType::RigidPieces;
  StepFrames(3);
  ASSERT_TRUE(o->GetComponent<RigidBody>()->isKinematic());

  prop->ShatterObject(Vector3(0, 1, 0), Vector3(0, 0, 30));  // clamped to 15
  EXPECT_FALSE(prop->isDead);
  for (SceneObject* plank : planks) {
    auto* body = plank->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    // Pushed on along the strike by 0.3 × the clamped incoming velocity; a random spin of up
    // to 2π rad/s.
    EXPECT_NEAR(glm::length(body->velocity() - Vector3(0, 0, 4.5f)), 0, 1e-4f);
    EXPECT_LE(glm::length(body->angularVelocity()), 2 * 3.14159f + 1e-3f);
    auto* collider = plank->GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->convex());
  }
  auto* body = o->GetComponent<RigidBody>();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_NEAR(glm::length(body->velocity() - Vector3(0, 0, 15)), 0, 1e-4f);
  EXPECT_FALSE(o->GetComponent<engine::BoxCollider>()->enabled());
  ASSERT_EQ(o->GetComponents<engine::MeshCollider>().size(), 1u);
  EXPECT_TRUE(o->GetComponent<engine::MeshCollider>()->sharedMesh());

  // Struck again: loose planks keep what they have, the gate keeps its one hull.
  Vector3 before = planks[0]->GetComponent<RigidBody>()->velocity();
  prop->ShatterObject(Vector3(0, 1, 0), Vector3(0, 0, 5));
  EXPECT_EQ(planks[0]->GetComponents<RigidBody>().size(), 1u);
  EXPECT_EQ(planks[0]->GetComponent<RigidBody>()->velocity(), before);
  EXPECT_EQ(o->GetComponents<engine::MeshCollider>().size(), 1u);
  EXPECT_FALSE(prop->isDead);
}

// The shipped fence: a bare root holding planks and rails. Run into by a body and then caught by
// a blast, its root stays where it stood with no collider added, and its pieces fly on away
// from the striker and land on the ground.
TEST_F(DestructionobjectTest, AFenceStruckTwiceStaysInTheWorldAndThrowsItsPiecesAwayFromTheStriker) {
  SceneObject* floor = Floor();
  SceneObject* fence = Shipped("world/Fence.template.json", Vector3(0));
  ASSERT_NE(fence, nullptr);
  auto* prop = fence->GetComponent<Destructionobject>();
  ASSERT_NE(prop, nullptr);
  std::vector<SceneObject*> pieces;
  for (engine::Transform* child : fence->transform().children()) pieces.push_back(child->gameObject());
  ASSERT_EQ(pieces.size(), 7u);
  StepFrames(3);

  RigidBody* striker = Ball("Striker", {0.16f, 0.45f, -1.2f}, {0, 0, 8});
  ASSERT_TRUE(StepUntil([&] { return pieces[0]->GetComponent<RigidBody>() != nullptr; }, 50)) << "the fence never broke";
  StepFrame();  // the push is in the pieces' velocities after the next step
  const Vector3 from = striker->position();
  for (SceneObject* piece : pieces) {
    const Vector3 v = piece->GetComponent<RigidBody>()->velocity();
    EXPECT_GT(glm::dot(v, piece->transform().position() - from), 0) << piece->name() << " flies back at the striker";
    EXPECT_GT(v.z, 0.5f) << piece->name();
  }

  prop->Hit(nullptr, Vector3(0, 0, 6));  // a blast from behind the striker
  StepFrames(150);                       // 3 s

  EXPECT_NEAR(fence->transform().position().y, 0, 1e-3f) << "the fence's root fell";
  EXPECT_TRUE(fence->GetComponents<engine::MeshCollider>().empty());
  EXPECT_FALSE(fence->GetComponent<engine::BoxCollider>()->enabled());
  const float ground = floor->transform().position().y + 0.5f;
  for (SceneObject* piece : pieces) {
    EXPECT_EQ(piece->GetComponents<RigidBody>().size(), 1u) << piece->name();
    EXPECT_EQ(piece->GetComponents<engine::MeshCollider>().size(), 1u) << piece->name();
    EXPECT_GT(piece->transform().position().y, ground - 0.1f) << piece->name() << " fell through the ground";
  }
  EXPECT_EQ(errorCount(), 0);
  for (auto& l : logLines)
    if (l.level == engine::LogLevel::Error) ADD_FAILURE() << l.text;
}

// Loose pieces stay for good, but not for ever in free fall: with no ground under them they are
// removed once 50 m below where the fence stood; the fence's root stays.
TEST_F(DestructionobjectTest, PiecesThatFallOutOfTheWorldAreRemoved) {
  SceneObject* fence = Shipped("world/Fence.template.json", Vector3(0, 2, 0));
  ASSERT_NE(fence, nullptr);
  std::vector<engine::Ref<SceneObject>> pieces;
  for (engine::Transform* child : fence->transform().children()) pieces.push_back(child->gameObject());
  StepFrames(3);
  fence->GetComponent<Destructionobject>()->Hit(nullptr, Vector3(0, 0, 6));
  // 50 m of free fall take 3.2 s.
  StepFrames(150);
  for (auto& piece : pieces) EXPECT_TRUE(piece) << "removed before it had fallen 50 m";
  StepFrames(50);
  for (auto& piece : pieces) EXPECT_FALSE(piece) << piece->name() << " still falls at y " << piece->transform().position().y;
  EXPECT_NEAR(fence->transform().position().y, 2, 1e-3f);
}

TEST_F(DestructionobjectTest, APropWithoutFractureSaysItCannotBreak) {
  SceneObject* o = runtime().CreateObject("Rock");
  o->AddComponent<Destructionobject>();
  StepFrames(3);
  EXPECT_TRUE(Logged("Destructionobject 'Rock' has no MeshFracture to cut it: it cannot break"));
  EXPECT_TRUE(o->GetComponent<RigidBody>()->isKinematic());
}

}  // namespace
}  // namespace worldtest
