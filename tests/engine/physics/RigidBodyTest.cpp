// Rigid bodies in numbers: force modes, drag, gravity, kinematic motion, explosions,
// continuous detection, centre of mass, and the same run twice giving the same poses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

class RigidBodyTest : public PhysicsFixture {};

struct ForceCase {
  const char* name;
  ForceMode mode;
  float amount;
  float expectedDv;  // body of 2 kg, one 0.02 s step
};

TEST_F(RigidBodyTest, ForceModesChangeVelocityByTheirRule) {
  const ForceCase cases[] = {
      {"force: F dt / m", ForceMode::Force, 10, 10 * kDt / 2},
      {"acceleration: a dt", ForceMode::Acceleration, 10, 10 * kDt},
      {"impulse: J / m", ForceMode::Impulse, 10, 10.0f / 2},
      {"velocity change: v", ForceMode::VelocityChange, 10, 10},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    RigidBody* rb = FreeBody(Vector3(0), 2);
    rb->AddForce(Vector3(c.amount, 0, 0), c.mode);
    StepFrame();
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
    // Applied once: the next step keeps the velocity as it is.
    StepFrame();
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-6f);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(RigidBodyTest, ForceAtAPositionAlsoTurnsTheBody) {
  // Unit cube of 2 kg: inertia m/6 about every axis. 10 N along z at +0.5 x: torque -5 about y.
  RigidBody* rb = FreeBody(Vector3(0), 2);
  rb->AddForceAtPosition(Vector3(0, 0, 10), Vector3(0.5f, 0, 0), ForceMode::Force);
  StepFrame();
  EXPECT_NEAR(rb->velocity().z, 10 * kDt / 2, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, -5 * kDt / (2.0f / 6), 1e-3f);
  rb->AddTorque(Vector3(1, 0, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(rb->angularVelocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidBodyTest, DragRemovesItsShareOfTheVelocityEachStep) {
  struct DragCase {
    float drag;
  } cases[] = {{0}, {0.15f}, {1}, {5}};
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.drag);
    RigidBody* rb = FreeBody(Vector3(0), 1);
    rb->SetDrag(c.drag);
    rb->SetAngularDrag(c.drag);
    rb->SetVelocity(Vector3(10, 0, 0));
    rb->SetAngularVelocity(Vector3(0, 2, 0));
    StepFrames(10);
    float keep = std::pow(1 - c.drag * kDt, 10.0f);
    EXPECT_NEAR(rb->velocity().x, 10 * keep, 10 * keep * 1e-3f + 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().y, 2 * keep, 2 * keep * 1e-3f + 1e-5f);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(RigidBodyTest, GravityPerBodyAndWorld) {
  RigidBody* falling = BoxBody("falling", Vector3(0, 10, 0));
  RigidBody* floating = BoxBody("floating", Vector3(5, 10, 0));
  floating->SetUseGravity(false);
  StepFrames(10);
  EXPECT_NEAR(falling->velocity().y, -9.81f * 10 * kDt, 1e-3f);
  EXPECT_EQ(floating->velocity().y, 0.0f);
  EXPECT_EQ(floating->position().y, 10.0f);
  world->SetGravity(Vector3(0, 0, 5));
  StepFrames(10);
  EXPECT_NEAR(falling->velocity().z, 5 * 10 * kDt, 1e-3f);
  EXPECT_EQ(floating->velocity().z, 0.0f);
}

TEST_F(RigidBodyTest, KinematicMoverPushesADynamicBody) {
  StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 10));
  RigidBody* mover = BoxBody("mover", Vector3(-3, 0.5f, 0), Vector3(1, 1, 2));
  mover->SetKinematic(true);
  RigidBody* crate = BoxBody("crate", Vector3(0, 0.5f, 0));
  auto* driver = mover->gameObject()->AddComponent<FixedDriver>();
  const float speed = 2;
  driver->step = [&] { mover->MovePosition(mover->position() + Vector3(speed * kDt, 0, 0)); };

  StepFrames(10);
  // The move lands at the step, as a motion: the body reports the speed it moved at.
  EXPECT_NEAR(mover->position().x, -3 + 10 * speed * kDt, 1e-4f);
  EXPECT_NEAR(mover->velocity().x, speed, 1e-3f);
  EXPECT_NEAR(mover->transform()->position().x, mover->position().x, 1e-5f);
  StepFrames(140);  // the mover has gone 6 m: it met the crate after 2.5
  float moverFront = mover->position().x + 0.5f;
  float crateBack = crate->position().x - 0.5f;
  EXPECT_GT(crate->position().x, 2.0f);
  EXPECT_GT(crateBack, moverFront - 0.05f);  // pushed ahead, not run through
  EXPECT_NEAR(crate->position().z, 0.0f, 0.2f);
  EXPECT_NEAR(mover->position().y, 0.5f, 1e-5f);  // nothing moves a kinematic body
}

TEST_F(RigidBodyTest, MovesWaitForTheNextStepAndTransformsTeleport) {
  RigidBody* rb = FreeBody(Vector3(0), 1);
  rb->SetVelocity(Vector3(1, 0, 0));
  rb->MovePosition(Vector3(5, 0, 0));
  rb->MoveRotation(math::AngleAxis(20, Vector3(0, 1, 0)));
  EXPECT_EQ(rb->position().x, 0.0f);
  StepFrame();
  EXPECT_NEAR(rb->position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(math::Angle(rb->rotation(), math::AngleAxis(20, Vector3(0, 1, 0))), 0.0f, 0.1f);
  // A dynamic body is carried there for the step and then goes on as it went.
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-5f);
  StepFrame();
  EXPECT_NEAR(rb->position().x, 5 + 1 * kDt, 1e-4f);
  // A turn too big for one step of motion still arrives in one step.
  rb->MoveRotation(math::AngleAxis(-120, Vector3(0, 1, 0)));
  StepFrame();
  EXPECT_NEAR(math::Angle(rb->rotation(), math::AngleAxis(-120, Vector3(0, 1, 0))), 0.0f, 0.1f);
  // Moving the transform moves the body with it at the next step.
  rb->transform()->SetPosition(Vector3(0, 7, 0));
  StepFrame();
  EXPECT_NEAR(rb->position().y, 7.0f, 1e-5f);
  EXPECT_NEAR(rb->position().x, 1 * kDt, 1e-5f);
}

TEST_F(RigidBodyTest, ExplosionFallsOffLinearlyAndStopsAtTheRadius) {
  struct Case {
    const char* name;
    Vector3 offset;  // body from the centre
    float upwards;
    float speed;     // expected, force 20 in velocity-change mode, radius 10
    Vector3 direction;
  };
  const float r = 10;
  const Case cases[] = {
      {"close", Vector3(1, 0, 0), 0, 20 * (1 - 1 / r), Vector3(1, 0, 0)},
      {"half way", Vector3(0, 0, -5), 0, 10, Vector3(0, 0, -1)},
      {"at the radius", Vector3(10, 0, 0), 0, 0, Vector3(1, 0, 0)},
      {"beyond", Vector3(10.5f, 0, 0), 0, 0, Vector3(1, 0, 0)},
      {"lifted", Vector3(4, 0, 0), 3, 20 * (1 - 4 / r), glm::normalize(Vector3(4, 3, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 centre(100, 0, 0);
    RigidBody* rb = FreeBody(centre + c.offset, 3);
    rb->AddExplosionForce(20, centre, r, c.upwards, ForceMode::VelocityChange);
    Vector3 v = rb->velocity();
    EXPECT_NEAR(glm::length(v), c.speed, 1e-4f);
    if (c.speed > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(v), c.direction), 1.0f, 1e-4f);
    }
    DestroyImmediate(rb->gameObject());
  }
  // In force mode the same push is spread over the step and divided by the mass.
  RigidBody* rb = FreeBody(Vector3(5, 0, 0), 2);
  rb->AddExplosionForce(100, Vector3(0), r, 0, ForceMode::Force);
  StepFrame();
  EXPECT_NEAR(rb->velocity().x, 50 * kDt / 2, 1e-4f);
}

TEST_F(RigidBodyTest, ContinuousDetectionStopsASmallFastBodyAtAThinWall) {
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  } cases[] = {{CollisionDetectionMode::Discrete, false},
               {CollisionDetectionMode::Continuous, true},
               {CollisionDetectionMode::ContinuousDynamic, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneObject* wall = StaticBox("wall", Vector3(3, 0, 0), Vector3(0.02f, 4, 4));
    RigidBody* bullet = SphereBody("bullet", Vector3(0.4f, 0, 0), 0.05f, 0.01f);
    bullet->SetUseGravity(false);
    bullet->SetCollisionDetectionMode(c.mode);
    bullet->SetVelocity(Vector3(150, 0, 0));  // 3 m per step, far more than its size
    StepFrames(5);
    EXPECT_EQ(bullet->position().x < 3.0f, c.stopped) << bullet->position().x;
    DestroyImmediate(bullet->gameObject());
    DestroyImmediate(wall);
  }
}

TEST_F(RigidBodyTest, CentreOfMassFollowsTheCollidersUnlessSet) {
  SceneObject* root = runtime().CreateObject("dumbbell");
  auto* rb = root->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  auto* big = root->AddComponent<BoxCollider>();
  big->SetCenter(Vector3(1, 0, 0));
  big->SetSize(Vector3(2, 2, 2));  // 8 m^3 at +1
  SceneObject* child = runtime().CreateObject("small", &root->transform());
  child->transform().SetLocalPosition(Vector3(-3, 0, 0));
  child->AddComponent<BoxCollider>();  // 1 m^3 at -3
  EXPECT_NEAR(rb->centerOfMass().x, (8 * 1 + 1 * -3) / 9.0f, 1e-4f);
  root->transform().SetLocalScale(Vector3(2, 1, 1));  // colliders take the object's scale
  StepFrame();
  EXPECT_NEAR(rb->centerOfMass().x, (16 * 2 + 2 * -6) / 18.0f, 1e-4f);  // the child grew too
  rb->SetCenterOfMass(Vector3(0, 1, 0));
  EXPECT_NEAR(rb->worldCenterOfMass().y, 1.0f, 1e-4f);
  // A push through the centre of mass does not turn the body.
  rb->AddForceAtPosition(Vector3(0, 0, 5), rb->worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-5f);
  EXPECT_NEAR(root->transform().position().x, 0.0f, 1e-6f);
}

TEST_F(RigidBodyTest, FrozenAxesStayPut) {
  RigidBody* rb = BoxBody("rail", Vector3(0, 5, 0));
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  rb->AddForceAtPosition(Vector3(3, 0, 3), Vector3(0.5f, 5.5f, 0), ForceMode::VelocityChange);
  StepFrames(10);
  EXPECT_EQ(rb->position().y, 5.0f);
  EXPECT_GT(rb->position().x, 0.5f);
  EXPECT_EQ(glm::length(rb->angularVelocity()), 0.0f);
}

TEST_F(RigidBodyTest, KinematicSwitchStopsAndReleasesTheBody) {
  RigidBody* rb = BoxBody("box", Vector3(0, 5, 0));
  StepFrames(5);
  rb->SetKinematic(true);
  StepFrames(5);
  float y = rb->position().y;
  StepFrames(5);
  EXPECT_EQ(rb->position().y, y);
  rb->SetKinematic(false);
  StepFrames(5);
  EXPECT_LT(rb->position().y, y - 0.01f);
}

// Reads a transform while the frame is drawn, as the renderer sees it.
class DrawnPose : public FrameHook {
 public:
  DrawnPose(Runtime& rt, Transform& t) : rt_(rt), t_(t) { rt_.AddHook(this); }
  ~DrawnPose() override { rt_.RemoveHook(this); }
  void OnRender() override { drawn = t_.position(); }
  Vector3 drawn{0};

 private:
  Runtime& rt_;
  Transform& t_;
};

TEST_F(RigidBodyTest, InterpolatedBodyIsDrawnBetweenTheLastTwoStepsAndPlayReadsTheStep) {
  fps = 100;  // a step every other frame
  RigidBody* rb = FreeBody(Vector3(0), 1);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetVelocity(Vector3(1, 0, 0));
  DrawnPose seen(runtime(), *rb->transform());
  StepFrames(4);  // two steps: the body is at 0.04
  EXPECT_NEAR(rb->position().x, 2 * kDt, 1e-5f);
  EXPECT_NEAR(seen.drawn.x, 1 * kDt, 1e-4f) << "drawn a step behind, on the step pose";
  StepFrame();  // half a step into the next: drawn half way between the steps
  EXPECT_NEAR(rb->position().x, 2 * kDt, 1e-5f);
  EXPECT_NEAR(seen.drawn.x, 1.5f * kDt, 1e-4f);
  EXPECT_EQ(rb->transform()->position().x, rb->position().x) << "after drawing, the transform is the step's again";
}

// Swells and shrinks its object every frame, as the snake's segments do.
class Swell : public Behaviour {
 public:
  void Update() override {
    frames_ += 1;
    transform()->SetLocalScale(Vector3(1 + 0.2f * std::sin(frames_ * 0.1f)));
  }

 private:
  int frames_ = 0;
};

// Casts a ray through the pile while each frame is drawn, as particles do.
class RayWhileDrawing : public FrameHook {
 public:
  explicit RayWhileDrawing(Runtime& rt) : rt_(rt) { rt_.AddHook(this); }
  ~RayWhileDrawing() override { rt_.RemoveHook(this); }
  void OnRender() override {
    RaycastHit hit;
    hits += Physics::Raycast(Vector3(0.3f, 20, 0.1f), Vector3(0, -1, 0), hit) ? 1 : 0;
  }
  int hits = 0;

 private:
  Runtime& rt_;
};

// A pile of boxes and capsules dropped on a floor, spinning, some hinged: the same twice, bit
// for bit. Busy: one of them swells every frame and a ray is cast while each frame is drawn.
std::vector<float> RunScene(Runtime& rt, RigidbodyInterpolation shown = RigidbodyInterpolation::None,
                            float frameDelta = 0.02f, bool busy = false) {
  std::unique_ptr<RayWhileDrawing> ray;
  if (busy) ray = std::make_unique<RayWhileDrawing>(rt);
  std::vector<RigidBody*> bodies;
  SceneObject* floor = rt.CreateObject("floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(30, 1, 30));
  for (int i = 0; i < 12; ++i) {
    SceneObject* o = rt.CreateObject("b" + std::to_string(i));
    o->transform().SetPosition(Vector3((i % 3) * 0.3f, 0.6f + i * 1.1f, (i % 2) * 0.2f));
    o->transform().SetRotation(math::Euler(Vector3(i * 7.0f, i * 13.0f, 0)));
    if (i % 2) o->AddComponent<BoxCollider>();
    else o->AddComponent<CapsuleCollider>()->SetDirection(i % 3);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetAngularVelocity(Vector3(0, i * 0.3f, 0));
    rb->SetInterpolation(shown);
    if (busy && i == 4) o->AddComponent<Swell>();
    bodies.push_back(rb);
  }
  // Three of them hinged in a row.
  for (int i = 0; i < 2; ++i) {
    auto* j = bodies[static_cast<size_t>(i)]->gameObject()->AddComponent<HingeJoint>();
    j->SetAnchor(Vector3(0, 0.6f, 0));
    j->SetConnectedBody(bodies[static_cast<size_t>(i) + 1]);
    j->SetLimits({-20, 20, 0});
    j->SetUseLimits(true);
  }
  for (int f = 0; f < static_cast<int>(std::lround(3.0f / frameDelta)); ++f) rt.Frame(frameDelta);
  std::vector<float> out;
  for (RigidBody* rb : bodies) {
    Vector3 p = rb->transform()->position();
    Quaternion q = rb->transform()->rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST_F(RigidBodyTest, SameInputsGiveTheSameResultsStepForStep) {
  std::vector<float> first = RunScene(runtime());
  runtime_.reset();
  runtime_ = std::make_unique<Runtime>();
  std::vector<float> second = RunScene(runtime());
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // And the scene did something: the pile fell.
  EXPECT_LT(first[1 + 7 * 11], 0.6f + 11 * 1.1f - 1);
}

// Frames between steps draw interpolated or extrapolated poses; play must go on exactly as if
// they had drawn the steps, with code changing a body's scale and queries made while drawing.
TEST_F(RigidBodyTest, DrawingBetweenStepsLeavesTheSimulationBitForBit) {
  const float frame = 1.0f / 60;
  std::vector<float> plain = RunScene(runtime(), RigidbodyInterpolation::None, frame, true);
  for (RigidbodyInterpolation shown : {RigidbodyInterpolation::Interpolate, RigidbodyInterpolation::Extrapolate}) {
    runtime_.reset();
    runtime_ = std::make_unique<Runtime>();
    std::vector<float> drawn = RunScene(runtime(), shown, frame, true);
    ASSERT_EQ(plain.size(), drawn.size());
    EXPECT_EQ(std::memcmp(plain.data(), drawn.data(), plain.size() * sizeof(float)), 0)
        << "mode " << static_cast<int>(shown);
  }
}

// A ragdoll's limbs are bodies nested under other bodies. Drawn between steps, a parent carries
// its children along and is put back after them; the children must still count as untouched by
// code, or each step takes their (rounded) transforms in as a move: they never sleep and creep.
struct Nested {
  RigidBody* parent;
  RigidBody* child;
  RigidBody* grandchild;
};
Nested NestedPile(Runtime& rt, RigidbodyInterpolation shown) {
  SceneObject* floor = rt.CreateObject("floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(30, 1, 30));
  RigidBody* made[3] = {};
  Transform* under = nullptr;
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = rt.CreateObject("limb " + std::to_string(i), under);
    o->transform().SetPosition(Vector3(i * 1.5f, 0.7f + i * 0.2f, 0.1f * i));
    o->transform().SetRotation(math::Euler(Vector3(0, i * 20.0f, 5.0f)));
    o->AddComponent<BoxCollider>();
    made[i] = o->AddComponent<RigidBody>();
    made[i]->SetInterpolation(shown);
    under = &o->transform();
  }
  return {made[0], made[1], made[2]};
}

TEST_F(RigidBodyTest, NestedBodiesDrawnBetweenStepsComeToRestAndSleepAsUndrawnOnesDo) {
  const float frame = 1.0f / 60;
  std::vector<float> poses[2];
  for (int run = 0; run < 2; ++run) {
    if (run) {
      runtime_.reset();
      runtime_ = std::make_unique<Runtime>();
    }
    const auto shown = run ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
    Nested pile = NestedPile(runtime(), shown);
    for (int f = 0; f < 6 * 60; ++f) runtime().Frame(frame);
    for (RigidBody* rb : {pile.parent, pile.child, pile.grandchild}) {
      EXPECT_TRUE(rb->IsSleeping()) << rb->name() << (run ? " drawn between steps" : " drawn at the steps");
      Vector3 p = rb->transform()->position();
      poses[run].insert(poses[run].end(), {p.x, p.y, p.z});
    }
  }
  EXPECT_EQ(std::memcmp(poses[0].data(), poses[1].data(), poses[0].size() * sizeof(float)), 0)
      << "drawing between steps moved the nested bodies";
  EXPECT_NEAR(poses[0][1], 0.5f, 0.02f) << "they fell onto the floor";
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(RigidBodyTest, NonFiniteInputsAreRefusedAndABodyTheStepLosesIsPutBackAtRest) {
  RigidBody* a = BoxBody("a", Vector3(0, 5, 0));
  a->SetUseGravity(false);
  StepFrame();
  const float nan = std::nanf("");
  a->SetVelocity(Vector3(nan, 0, 0));
  a->SetAngularVelocity(Vector3(0, INFINITY, 0));
  a->SetPosition(Vector3(nan));
  a->SetRotation(Quaternion(nan, 0, 0, 0));
  a->MovePosition(Vector3(0, nan, 0));
  StepFrame();
  EXPECT_EQ(a->position(), Vector3(0, 5, 0));
  EXPECT_EQ(a->velocity(), Vector3(0));
  EXPECT_EQ(errorCount(), 0);

  // A speed whose square overflows a float leaves the world within the step: the body comes
  // back where the step found it, still, and the log says so once.
  RigidBody* b = BoxBody("b", Vector3(10, 5, 0));
  b->SetUseGravity(false);
  StepFrame();
  for (int i = 0; i < 3; ++i) {
    b->SetVelocity(Vector3(3e38f, 0, 0));
    StepFrame();
    EXPECT_EQ(b->position(), Vector3(10, 5, 0));
    EXPECT_EQ(b->velocity(), Vector3(0));
  }
  EXPECT_EQ(errorCount(), 1);
  EXPECT_TRUE(Logged("Physics lost body 'b' in a step (not a number); put back at rest"));
  b->SetVelocity(Vector3(1, 0, 0));
  StepFrame();
  EXPECT_NEAR(b->position().x, 10 + kDt, 1e-4f) << "it moves on as before";
}

}  // namespace
}  // namespace physicstest
