// Contacts and triggers: what begins, goes on and ends, what each side is told, and that the
// world can change under the callbacks.
#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

class ContactTest : public PhysicsFixture {};

TEST_F(ContactTest, BodyLandingOnABoxEntersOnceStaysEachStepAndExitsOnceWhenLifted) {
  SceneObject* floor = StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
  auto* floorLog = floor->AddComponent<ContactLog>();
  RigidBody* box = BoxBody("box", Vector3(0, 2, 0));
  auto* boxLog = box->gameObject()->AddComponent<ContactLog>();

  int steps = 0;
  while (boxLog->enters == 0 && steps < 200) {
    StepFrame();
    ++steps;
  }
  ASSERT_EQ(boxLog->enters, 1);
  EXPECT_EQ(floorLog->enters, 1);
  EXPECT_EQ(boxLog->stays, 0);

  // What the falling box is told: the floor, pushing it up, hit at the speed it fell with.
  const Collision& hit = boxLog->lastEnter;
  EXPECT_EQ(hit.collider, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.thisCollider, box->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.gameObject, floor);
  EXPECT_EQ(hit.rigidbody, nullptr);
  ASSERT_GT(hit.contactCount(), 0);
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  }
  float fallSpeed = std::sqrt(2 * 9.81f * 1.5f);
  EXPECT_NEAR(hit.relativeVelocity.y, fallSpeed, 0.3f);
  // ...and the floor sees the same contact from its side.
  EXPECT_EQ(floorLog->lastEnter.collider, box->GetComponent<BoxCollider>());
  EXPECT_EQ(floorLog->lastEnter.rigidbody, box);
  EXPECT_NEAR(floorLog->lastEnter.contacts.at(0).normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(floorLog->lastEnter.relativeVelocity.y, -fallSpeed, 0.3f);

  StepFrames(30);
  EXPECT_EQ(boxLog->enters, 1);
  EXPECT_EQ(boxLog->stays, 30);
  EXPECT_EQ(floorLog->stays, 30);
  EXPECT_EQ(boxLog->exits, 0);

  box->SetPosition(Vector3(0, 5, 0));
  box->SetVelocity(Vector3(0));
  StepFrame();
  EXPECT_EQ(boxLog->exits, 1);
  EXPECT_EQ(floorLog->exits, 1);
  StepFrames(5);
  EXPECT_EQ(boxLog->exits, 1);
  EXPECT_EQ(boxLog->stays, 30);
}

TEST_F(ContactTest, TriggerReportsToBothSidesAndNeverPushes) {
  SceneObject* zone = StaticBox("zone", Vector3(0, 0, 0), Vector3(4, 1, 4));
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  RigidBody* ball = SphereBody("ball", Vector3(0, 2, 0), 0.25f);
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();

  const int frames = 60;
  StepFrames(frames);
  // Free fall all the way through: nothing pushed the ball.
  EXPECT_NEAR(ball->velocity().y, -9.81f * kDt * frames, 1e-3f);
  EXPECT_NEAR(ball->velocity().x, 0.0f, 1e-6f);
  EXPECT_EQ(zoneLog->triggerEnters, 1);
  EXPECT_EQ(ballLog->triggerEnters, 1);
  EXPECT_GT(zoneLog->triggerStays, 0);
  EXPECT_EQ(zoneLog->triggerStays, ballLog->triggerStays);
  EXPECT_EQ(zoneLog->triggerExits, 1);
  EXPECT_EQ(ballLog->triggerExits, 1);
  EXPECT_EQ(zoneLog->triggerOthers.at(0), ball->GetComponent<SphereCollider>());
  EXPECT_EQ(ballLog->triggerOthers.at(0), zone->GetComponent<BoxCollider>());
  EXPECT_EQ(zoneLog->enters + ballLog->enters, 0);
}

TEST_F(ContactTest, LayerMatrixAndIgnoreCollisionRemovePairs) {
  SceneObject* floor = StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  RigidBody* kept = BoxBody("kept", Vector3(-3, 1, 0));
  RigidBody* layered = BoxBody("layered", Vector3(0, 1, 0));
  RigidBody* ignored = BoxBody("ignored", Vector3(3, 1, 0));
  layered->gameObject()->SetLayer(8);
  world->SetLayerCollision(8, 0, false);
  Physics::IgnoreCollision(ignored->GetComponent<BoxCollider>(), floor->GetComponent<BoxCollider>());
  auto* layeredLog = layered->gameObject()->AddComponent<ContactLog>();
  auto* ignoredLog = ignored->gameObject()->AddComponent<ContactLog>();

  EXPECT_TRUE(world->GetIgnoreLayerCollision(0, 8));
  EXPECT_TRUE(world->GetIgnoreLayerCollision(8, 0));
  EXPECT_FALSE(world->GetIgnoreLayerCollision(0, 9));
  StepFrames(50);
  EXPECT_NEAR(kept->position().y, 0.5f, 0.05f);
  EXPECT_LT(layered->position().y, -2.0f);
  EXPECT_LT(ignored->position().y, -2.0f);
  EXPECT_EQ(layeredLog->enters, 0);
  EXPECT_EQ(ignoredLog->enters, 0);

  // Turning the pair back on takes effect at once: a body lifted back lands again.
  world->SetLayerCollision(8, 0, true);
  layered->SetPosition(Vector3(0, 1, 0));
  layered->SetVelocity(Vector3(0));
  StepFrames(50);
  EXPECT_NEAR(layered->position().y, 0.5f, 0.05f);
  EXPECT_EQ(layeredLog->enters, 1);
}

TEST_F(ContactTest, ChildCollidersActForTheirBodyAndReportThemselves) {
  SceneObject* floor = StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  (void)floor;
  SceneObject* root = runtime().CreateObject("cart");
  root->transform().SetPosition(Vector3(0, 1, 0));
  auto* rb = root->AddComponent<RigidBody>();
  SceneObject* left = runtime().CreateObject("left", &root->transform());
  left->transform().SetLocalPosition(Vector3(-1, 0, 0));
  auto* leftBox = left->AddComponent<BoxCollider>();
  SceneObject* right = runtime().CreateObject("right", &root->transform());
  right->transform().SetLocalPosition(Vector3(1, 0, 0));
  right->AddComponent<BoxCollider>()->SetSize(Vector3(1, 1, 1));
  auto* rootLog = root->AddComponent<ContactLog>();
  auto* leftLog = left->AddComponent<ContactLog>();

  EXPECT_EQ(leftBox->attachedRigidbody(), rb);
  StepFrames(60);
  // The compound rests level on the floor: both children carry it.
  EXPECT_NEAR(rb->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(left->transform().position().x, -1.0f, 0.01f);
  EXPECT_EQ(leftLog->enters, 1);
  EXPECT_EQ(leftLog->lastEnter.thisCollider, leftBox);
  // The body's object hears about both children.
  EXPECT_EQ(rootLog->enters, 2);
  // A ray finds the child it hits, and the body that carries it.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(1, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, right->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, rb);
  // One child switched off: the body goes on with the other.
  leftBox->SetEnabled(false);
  StepFrames(5);
  EXPECT_FALSE(Physics::Raycast(Vector3(-1, 5, 0), Vector3(0, -1, 0), hit, 4.4f));
  // Without the body the children stay where they are, static.
  DestroyImmediate(rb);
  leftBox->SetEnabled(true);
  StepFrames(20);
  ASSERT_TRUE(Physics::Raycast(Vector3(-1, 5, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, leftBox);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(leftBox->attachedRigidbody(), nullptr);
  Vector3 rest = right->transform().position();
  StepFrames(20);
  EXPECT_EQ(right->transform().position(), rest);
}

TEST_F(ContactTest, MaterialsSetFrictionAndBounceByTheirCombineRules) {
  StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100));  // default material
  const float impact = std::sqrt(2 * 9.81f * 1.5f);                // a ball dropped from 2 m
  struct Case {
    const char* name;
    float value;  // friction of the sliding box, bounciness of the dropped ball
    PhysicMaterialCombine combine;
    float speedAfter;              // of the box given 3 m/s along the floor, 0.2 s later
    // The ball's best upward speed after the hit. Bullet meets a falling body a little before
    // it touches, which takes up to a metre per second off the rebound.
    float reboundMin, reboundMax;
  } cases[] = {
      {"nothing, minimum", 0, PhysicMaterialCombine::Minimum, 3, 0, 0.3f},
      {"half, average with the floor's 0.6 and 0", 0.5f, PhysicMaterialCombine::Average,
       3 - 0.55f * 9.81f * 0.2f, 0.05f * impact, 0.35f * impact},
      {"full, maximum", 1, PhysicMaterialCombine::Maximum, 3 - 1.0f * 9.81f * 0.2f, 0.75f * impact, 1.0f * impact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rough = std::make_shared<PhysicMaterial>();
    rough->dynamicFriction = rough->staticFriction = c.value;
    rough->frictionCombine = c.combine;
    auto bouncy = std::make_shared<PhysicMaterial>();
    bouncy->bounciness = c.value;
    bouncy->bounceCombine = c.combine;
    RigidBody* box = BoxBody("box", Vector3(0, 0.5f, 0));
    box->GetComponent<BoxCollider>()->SetMaterial(rough);
    RigidBody* ball = SphereBody("ball", Vector3(10, 2, 0), 0.5f);
    ball->GetComponent<SphereCollider>()->SetMaterial(bouncy);
    StepFrames(5);
    box->SetVelocity(Vector3(3, 0, 0));
    StepFrames(10);
    EXPECT_NEAR(box->velocity().x, c.speedAfter, 0.25f);
    float rebound = 0;
    for (int i = 0; i < 40; ++i) {
      StepFrame();
      rebound = std::max(rebound, ball->velocity().y);
    }
    EXPECT_GE(rebound, c.reboundMin);
    EXPECT_LE(rebound, c.reboundMax);
    DestroyImmediate(box->gameObject());
    DestroyImmediate(ball->gameObject());
  }
}

// Removing and adding bodies, colliders and joints from inside the callbacks.
class Spawner : public Behaviour {
 public:
  RigidBody* spawned = nullptr;
  int calls = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++calls;
    if (calls > 1) return;
    // The body that hit us goes at once, a new one drops in its place, and we grow a collider.
    DestroyImmediate(c.gameObject);
    SceneObject* o = CreateObject("spawned");
    o->transform().SetPosition(Vector3(0, 3, 0));
    o->AddComponent<SphereCollider>();
    spawned = o->AddComponent<RigidBody>();
    gameObject()->AddComponent<BoxCollider>()->SetCenter(Vector3(5, 1, 0));
  }
};

TEST_F(ContactTest, BodiesAndCollidersComeAndGoInsideContactCallbacks) {
  SceneObject* floor = runtime().CreateObject("floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(20, 1, 20));
  auto* spawner = floor->AddComponent<Spawner>();
  auto* floorLog = floor->AddComponent<ContactLog>();
  // Two bodies land in the same step: the first callback destroys one of them.
  RigidBody* a = BoxBody("a", Vector3(-2, 1, 0));
  Ref<RigidBody> b = BoxBody("b", Vector3(2, 1, 0));
  (void)a;
  int guard = 0;
  while (!spawner->spawned && guard++ < 100) StepFrame();
  ASSERT_NE(spawner->spawned, nullptr);
  Ref<RigidBody> spawned = spawner->spawned;
  StepFrames(100);
  ASSERT_TRUE(spawned);
  EXPECT_NEAR(spawned->position().y, 0.5f, 0.05f);  // the new body lands on the floor
  EXPECT_EQ(floor->GetComponents<BoxCollider>().size(), 2u);
  // A body dropped onto the new collider lands on it too.
  RigidBody* late = BoxBody("late", Vector3(5, 3, 0));
  StepFrames(100);
  EXPECT_NEAR(late->position().y, 1.5f, 0.05f);
  EXPECT_EQ(errorCount(), 0);
  EXPECT_GE(floorLog->enters, 3);

  // A trigger that switches itself off and destroys what entered it.
  SceneObject* zone = StaticBox("zone", Vector3(10, 1, 0), Vector3(2, 2, 2));
  auto* zoneBox = zone->GetComponent<BoxCollider>();
  zoneBox->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Ref<RigidBody> hung;
  zoneLog->onTriggerEnter = [&](Collider* other) {
    zoneBox->SetEnabled(false);
    Destroy(other->gameObject());
    // ...and hangs a new body from a hinge in its place.
    SceneObject* o = CreateObject("hung");
    o->transform().SetPosition(Vector3(10, 5, 0));
    o->AddComponent<BoxCollider>();
    hung = o->AddComponent<RigidBody>();
    auto* j = o->AddComponent<HingeJoint>();
    j->SetAnchor(Vector3(0, 1, 0));
    j->SetConnectedBody(nullptr);
  };
  Ref<RigidBody> victim = SphereBody("victim", Vector3(10, 4, 0), 0.3f);
  StepFrames(100);
  EXPECT_EQ(zoneLog->triggerEnters, 1);
  EXPECT_FALSE(victim);
  ASSERT_TRUE(hung);
  EXPECT_NEAR(hung->position().y, 5.0f, 0.02f);
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(ContactTest, DisablingAColliderEndsItsContacts) {
  StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(10, 1, 10));
  RigidBody* box = BoxBody("box", Vector3(0, 0.5f, 0));
  auto* log = box->gameObject()->AddComponent<ContactLog>();
  StepFrames(10);
  ASSERT_EQ(log->enters, 1);
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  StepFrame();
  EXPECT_EQ(log->exits, 1);
  StepFrames(20);
  EXPECT_LT(box->position().y, 0.0f);  // nothing holds it any more
}

}  // namespace
}  // namespace physicstest
