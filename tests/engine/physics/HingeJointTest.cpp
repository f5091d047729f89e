// Hinge joints: a dragged chain keeps its limits and stays together; angle, limits, spring,
// anchors taken at connection time, and breaking.
#include <gtest/gtest.h>

#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

class HingeJointTest : public PhysicsFixture {
 protected:
  // A body hinged to the world about local up at its own centre.
  HingeJoint* HingedToWorld(RigidBody* rb) {
    auto* j = rb->gameObject()->AddComponent<HingeJoint>();
    j->SetAxis(Vector3(0, 1, 0));
    j->SetConnectedBody(nullptr);
    return j;
  }
};

// Yaw of a relative to b about b's up, degrees.
float RelativeYaw(const Transform& a, const Transform& b) {
  Vector3 f = b.InverseTransformDirection(a.forward());
  return std::atan2(f.x, f.z) * math::kRad2Deg;
}

float WorldYaw(const Transform& a) {
  Vector3 f = a.forward();
  return std::atan2(f.x, f.z) * math::kRad2Deg;
}

TEST_F(HingeJointTest, ChainDraggedByItsHeadAroundACurveKeepsItsLimitsAndStaysTogether) {
  StaticBox("floor", Vector3(0, -0.5f, 0), Vector3(200, 1, 200));
  const int n = 10;
  const float limit = 10;
  std::vector<RigidBody*> seg;
  for (int i = 0; i < n; ++i) seg.push_back(BoxBody("seg" + std::to_string(i), Vector3(0, 0.3f, -i * 1.0f),
                                                    Vector3(0.6f, 0.5f, 1.0f), 1));
  std::vector<HingeJoint*> joints;
  for (int i = 0; i + 1 < n; ++i) {
    auto* j = seg[i]->gameObject()->AddComponent<HingeJoint>();
    j->SetAnchor(Vector3(0, 0, -0.5f));
    j->SetConnectedBody(seg[i + 1]);
    j->SetAxis(Vector3(0, 1, 0));
    j->SetLimits({-limit, limit, 0});
    j->SetUseLimits(true);
    j->SetSpring({20, 2, 0});
    j->SetUseSpring(true);
    seg[i]->SetDrag(0.15f);
    seg[i]->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    joints.push_back(j);
  }
  // Driven as the game drives the snake: the head turns (a rotation move) towards an aim point on
  // a circle of radius 4 and gets a velocity change; every segment is held to 5 m/s and has its
  // spin cancelled each step. A bend of 14 degrees per segment: more than the joints allow.
  RigidBody* head = seg[0];
  const Vector3 centre(4, 0, 0);
  auto* driver = head->gameObject()->AddComponent<FixedDriver>();
  driver->step = [&] {
    Vector3 p = head->position();
    Vector3 radial = Vector3(p.x, 0, p.z) - centre;
    Vector3 tangent = glm::normalize(glm::cross(Vector3(0, 1, 0), radial));
    Vector3 aim = centre + glm::normalize(radial) * 4.0f + tangent * 0.62f;
    Vector3 d = aim - Vector3(p.x, 0, p.z);
    head->MoveRotation(math::Slerp(head->rotation(), math::LookRotation(d), 15 * kDt));
    head->AddForce(glm::normalize(d) * 70.0f * kDt * float(n) * 0.4f, ForceMode::VelocityChange);
    for (RigidBody* s : seg) {
      if (glm::length(s->velocity()) > 5) s->SetVelocity(glm::normalize(s->velocity()) * 5.0f);
      s->SetAngularVelocity(Vector3(0));
    }
  };

  float worstAngle = 0, worstGap = 0, worstYaw = 0, turned = 0;
  for (int f = 0; f < 300; ++f) {
    float before = WorldYaw(*head->transform());
    StepFrame();
    float delta = WorldYaw(*head->transform()) - before;
    turned += std::remainder(delta, 360.0f);
    for (int i = 0; i + 1 < n; ++i) {
      worstAngle = std::max(worstAngle, std::fabs(joints[i]->angle()));
      worstYaw = std::max(worstYaw, std::fabs(RelativeYaw(*seg[i]->transform(), *seg[i + 1]->transform())));
      Vector3 a = seg[i]->transform()->TransformPoint(joints[i]->anchor());
      Vector3 b = seg[i + 1]->transform()->TransformPoint(joints[i]->connectedAnchor());
      worstGap = std::max(worstGap, glm::length(a - b));
    }
  }
  EXPECT_LE(worstAngle, limit + 1);
  EXPECT_LE(worstYaw, limit + 1);
  EXPECT_GT(worstAngle, limit - 1);  // the bend did press the limits
  EXPECT_LT(worstGap, 0.05f);
  // The head went round the curve: more than half a turn.
  EXPECT_GT(std::fabs(turned), 180.0f);
}

// A steady load the joints must carry step after step: the solver's carried-over impulses must
// hold it, not add up until the chain bounces.
TEST_F(HingeJointTest, HangingChainWithAHeavyWeightStaysTogetherAndStill) {
  const int n = 40;
  std::vector<RigidBody*> link;
  for (int i = 0; i < n; ++i)
    link.push_back(BoxBody("link" + std::to_string(i), Vector3(0, -1.0f * i, 0), Vector3(0.3f, 1, 0.3f), i + 1 == n ? 10 : 1));
  std::vector<HingeJoint*> joints;
  for (int i = 0; i < n; ++i) {
    auto* j = link[i]->gameObject()->AddComponent<HingeJoint>();
    j->SetAnchor(Vector3(0, 0.5f, 0));
    j->SetAxis(Vector3(1, 0, 0));
    j->SetConnectedBody(i ? link[i - 1] : nullptr);
    joints.push_back(j);
  }
  float worstGap = 0, lowest = 0, highest = -1e9f;
  for (int f = 0; f < 150; ++f) {
    StepFrame();
    for (int i = 1; i < n; ++i) {
      Vector3 a = link[i]->transform()->TransformPoint(joints[i]->anchor());
      Vector3 b = link[i - 1]->transform()->TransformPoint(joints[i]->connectedAnchor());
      worstGap = std::max(worstGap, glm::length(a - b));
    }
    if (f >= 100) {
      lowest = std::min(lowest, link[n - 1]->position().y);
      highest = std::max(highest, link[n - 1]->position().y);
    }
  }
  EXPECT_LT(worstGap, 0.02f);
  // The weight hangs where the links put it (39 m down, give or take a stretch) and stays there.
  EXPECT_NEAR(highest, -(n - 1.0f), 0.2f);
  EXPECT_LT(highest - lowest, 0.1f);
}

TEST_F(HingeJointTest, AngleCountsFromTheConnectionPoseAboutTheAxis) {
  struct Case {
    float degrees;
  } cases[] = {{0}, {20}, {-35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    RigidBody* rb = FreeBody(Vector3(0), 1);
    rb->transform()->SetRotation(math::AngleAxis(30, Vector3(1, 0, 0)));  // any start pose
    HingeJoint* j = HingedToWorld(rb);
    Vector3 axis = rb->transform()->up();  // the hinge axis in the world
    rb->transform()->SetRotation(math::AngleAxis(c.degrees, axis) * rb->transform()->rotation());
    StepFrame();
    EXPECT_NEAR(j->angle(), c.degrees, 0.5f);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(HingeJointTest, LimitsHoldAgainstTheSpringAndTheSpringReachesItsTarget) {
  struct Case {
    const char* name;
    bool limits;
    float target;
    float expected;
  } cases[] = {
      {"upper limit", true, 40, 15},
      {"lower limit", true, -40, -5},
      {"spring alone", false, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RigidBody* rb = FreeBody(Vector3(0), 1);
    HingeJoint* j = HingedToWorld(rb);
    j->SetLimits({-5, 15, 0});
    j->SetUseLimits(c.limits);
    j->SetSpring({10, 2, c.target});
    j->SetUseSpring(true);
    StepFrames(150);
    EXPECT_NEAR(j->angle(), c.expected, 0.5f);
    // The body turned about the axis only and stayed at the anchor.
    EXPECT_NEAR(WorldYaw(*rb->transform()), c.expected, 0.5f);
    EXPECT_NEAR(glm::length(rb->transform()->up() - Vector3(0, 1, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(rb->position()), 0.0f, 0.01f);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(HingeJointTest, ConnectedAnchorIsTakenFromThePosesWhenConnected) {
  RigidBody* a = FreeBody(Vector3(0, 0, 0), 1);
  RigidBody* b = FreeBody(Vector3(0, 0, -2), 1);
  auto* j = a->gameObject()->AddComponent<HingeJoint>();
  j->SetAnchor(Vector3(0, 0, -1));
  j->SetConnectedBody(b);
  EXPECT_NEAR(glm::length(j->connectedAnchor() - Vector3(0, 0, 1)), 0.0f, 1e-5f);
  // Moved apart before the first step: the joint pulls them back to how they were connected.
  a->transform()->SetPosition(Vector3(0.5f, 0, 0));
  StepFrames(50);
  Vector3 pa = a->transform()->TransformPoint(j->anchor());
  Vector3 pb = b->transform()->TransformPoint(j->connectedAnchor());
  EXPECT_LT(glm::length(pa - pb), 0.01f);
  EXPECT_NEAR(glm::length(a->position() - b->position()), 2.0f, 0.01f);
  // Set by hand, the anchor stays as given.
  j->SetConnectedAnchor(Vector3(0, 0, 2));
  EXPECT_FALSE(j->autoConfigureConnectedAnchor());
  StepFrames(100);
  EXPECT_NEAR(glm::length(a->position() - b->position()), 3.0f, 0.02f);
}

// As the body builder re-links its chain: poses saved, the chain laid out straight, joints
// connected there, poses put back. The straight layout is the rest pose, so after a segment is
// taken out the joint pulls its neighbours together.
TEST_F(HingeJointTest, ChainRelinkedInAReferenceLayoutClosesTheGap) {
  std::vector<RigidBody*> seg;
  for (int i = 0; i < 3; ++i) {
    RigidBody* rb = FreeBody(Vector3(0, 0, -1.0f * i), 1);
    seg.push_back(rb);
  }
  // Live: the middle one goes; the other two keep their poses, a metre apart.
  Destroy(seg[1]->gameObject());
  RigidBody* front = seg[0];
  RigidBody* back = seg[2];
  Vector3 frontPos = front->transform()->position(), backPos = back->transform()->position();
  front->transform()->SetPosition(Vector3(0));  // the reference layout: touching
  back->transform()->SetPosition(Vector3(0, 0, -1));
  auto* j = front->gameObject()->AddComponent<HingeJoint>();
  j->SetAnchor(Vector3(0, 0, -0.5f));
  j->SetAxis(Vector3(0, 1, 0));
  j->SetLimits({-10, 10, 0});
  j->SetUseLimits(true);
  j->SetConnectedBody(back);
  front->transform()->SetPosition(frontPos);
  back->transform()->SetPosition(backPos);
  StepFrames(30);
  EXPECT_NEAR(glm::length(front->position() - back->position()), 1.0f, 0.01f);
  EXPECT_NEAR(glm::length(j->connectedAnchor() - Vector3(0, 0, 0.5f)), 0.0f, 1e-5f);
}

TEST_F(HingeJointTest, BreaksOnlyAboveItsBreakForce) {
  struct Case {
    float breakForce;
    bool breaks;
  } cases[] = {{5, true}, {20, false}, {std::numeric_limits<float>::infinity(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breakForce);
    RigidBody* rb = BoxBody("weight", Vector3(0, 10, 0));  // 9.81 N hanging from its joint
    HingeJoint* j = HingedToWorld(rb);
    j->SetBreakForce(c.breakForce);
    float reported = -1;
    struct Listener {
      float* out;
      void On(float f) { *out = f; }
    } listener{&reported};
    j->onJointBreak.Add(&listener, &Listener::On);
    Ref<HingeJoint> ref = j;
    StepFrames(20);
    EXPECT_EQ(!ref, c.breaks);
    EXPECT_EQ(reported > c.breakForce, c.breaks);
    EXPECT_EQ(rb->position().y < 9.5f, c.breaks);
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(HingeJointTest, JointWithoutABodyWarnsAndHoldsNothing) {
  SceneObject* o = runtime().CreateObject("lonely");
  o->AddComponent<HingeJoint>();
  StepFrame();
  EXPECT_TRUE(Logged("HingeJoint on 'lonely' needs a RigidBody on its object; it holds nothing"));
}

TEST_F(HingeJointTest, AJointGoingWithItsObjectIsDroppedSilently) {
  struct Case {
    const char* label;
    bool immediate;
  } cases[] = {{"destroyed at the end of the frame", false}, {"destroyed at once", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RigidBody* head = BoxBody("head", Vector3(0, 1, 0));
    RigidBody* mid = BoxBody("fragment_1", Vector3(0, 1, -1));
    RigidBody* tail = BoxBody("tail", Vector3(0, 1, -2));
    mid->gameObject()->AddComponent<HingeJoint>()->SetConnectedBody(head);
    auto* tailJoint = tail->gameObject()->AddComponent<HingeJoint>();
    tailJoint->SetConnectedBody(mid);
    StepFrames(3);
    logLines.clear();
    // As a snake drops a shrunken segment: the rest is joined up again and pushed on in the
    // same frame, which brings the world up to date while the segment is still there.
    mid->transform()->SetLocalScale(Vector3(0.5f));
    if (c.immediate)
      DestroyImmediate(mid->gameObject());
    else
      Destroy(mid->gameObject());
    tailJoint->SetConnectedBody(head);
    head->SetVelocity(Vector3(0, 0, 1));
    StepFrames(3);
    for (const auto& l : logLines) EXPECT_NE(l.level, LogLevel::Warning) << l.text;
    DestroyImmediate(head->gameObject());
    DestroyImmediate(tail->gameObject());
  }
}

}  // namespace
}  // namespace physicstest
