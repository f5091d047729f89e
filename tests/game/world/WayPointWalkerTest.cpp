// A walking character on its route of way points: always the nearest one not yet reached, marked
// on arrival, other routes left alone; feet on the road, the walk clip while it walks and idle at
// the end; struck, it falls as a ragdoll and stays where it fell, then stands up and walks on; the
// shipped crossing paces from one side of the road to the other and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "game/level/WayPoint.h"
#include "game/world/WayPointWalker.h"
#include "tests/game/world/CharacterFixture.h"

namespace worldtest {
namespace {

class WalkerTest : public CharacterFixture {
 protected:
  WayPoint* Point(const std::string& name, SceneObject* route, const Vector3& at) {
    SceneObject* o = runtime().CreateObject(name, &route->transform());
    o->transform().SetPosition(at);
    return o->AddComponent<WayPoint>();
  }
  WayPointWalker* Walker(SceneObject* route, const Vector3& at = Vector3(0)) {
    JointsManager* j = Character(at, "WalkingCharacterRed");
    if (!j) return nullptr;
    auto* walker = j->GetComponent<WayPointWalker>();
    if (walker) {
      walker->route = route;
      walker->loop = false;
    }
    return walker;
  }
  // Steps until `seconds` have passed, noting each point of `points` as it is first reached.
  std::vector<std::string> Walk(float seconds, const std::vector<WayPoint*>& points) {
    std::vector<std::string> order;
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
      StepFrame();
      for (WayPoint* p : points)
        if (p->reached && std::find(order.begin(), order.end(), p->name()) == order.end()) order.push_back(p->name());
    }
    return order;
  }
};

TEST_F(WalkerTest, WalksToTheNearestUnreachedPointInTurnOnTheTrackAndIdlesAtTheEnd) {
  Floor()->SetLayer(engine::Layers::NameToLayer("Track"));
  SceneObject* route = runtime().CreateObject("Route");
  SceneObject* other = runtime().CreateObject("Other route");
  WayPoint* a = Point("A", route, {4, 0, 0});
  WayPoint* b = Point("B", route, {1, 0, 1});
  WayPoint* c = Point("C", route, {2.5f, 0, -1});
  WayPoint* d = Point("D", other, {0.5f, 0, 0});  // nearer, but not on its route
  WayPointWalker* walker = Walker(route);
  ASSERT_TRUE(walker);
  auto* animator = walker->GetComponent<engine::Animator>();
  StepFrames(25);
  EXPECT_EQ(animator->currentStateName(), "Walk");
  EXPECT_TRUE(walker->isWalking());
  EXPECT_EQ(walker->target(), b);
  // 1.4 + 2.5 + 1.8 m at 1.4 m/s, and the turns.
  EXPECT_EQ(Walk(6, {a, b, c, d}), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_FALSE(d->reached);
  EXPECT_FALSE(walker->isWalking());
  EXPECT_EQ(walker->target(), nullptr);
  const Vector3 at = walker->transform()->position();
  EXPECT_NEAR(glm::length(Vector3(at.x, 0, at.z) - Vector3(4, 0, 0)), 0, 0.16f);
  EXPECT_NEAR(at.y, 0, 0.01f) << "its feet on the track";
  StepFrames(20);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_FALSE(walker->GetComponent<JointsManager>()->isRagdoll());
}

TEST_F(WalkerTest, AStruckWalkerFallsStaysDownWhereItFellThenStandsUpAndWalksOn) {
  Floor();
  SceneObject* route = runtime().CreateObject("Route");
  WayPoint* end = Point("End", route, {8, 0, 0});
  WayPointWalker* walker = Walker(route);
  ASSERT_TRUE(walker);
  JointsManager* j = walker->GetComponent<JointsManager>();
  StepSeconds(1);
  const float walked = walker->transform()->position().x;
  EXPECT_NEAR(walked, 1.4f, 0.2f);
  RigidBody* ball = Ball("Striker", Vector3(walked, 1.2f, -1.5f), Vector3(0, 0, 8), 0.2f);
  ball->SetMass(20);
  StepFrames(25);
  ASSERT_TRUE(j->isRagdoll()) << "struck, it falls";
  EXPECT_FALSE(walker->isWalking());
  const Vector3 fell = walker->transform()->position();
  StepSeconds(1);
  EXPECT_TRUE(j->isRagdoll());
  EXPECT_NEAR(glm::length(walker->transform()->position() - fell), 0, 1e-4f) << "the walk waits while it lies";
  StepSeconds(3);
  EXPECT_FALSE(j->isRagdoll()) << "stood up";
  EXPECT_FALSE(end->reached);
  StepSeconds(7);
  EXPECT_TRUE(end->reached) << "walked on to the end";
}

TEST_F(WalkerTest, TheShippedCrossingPacesFromOneSideOfTheRoadToTheOtherAndBack) {
  Floor()->SetLayer(engine::Layers::NameToLayer("Track"));
  SceneObject* crossing = Shipped("world/CharacterCrossing.template.json", Vector3(0));
  ASSERT_TRUE(crossing);
  auto* walker = crossing->GetComponentInChildren<WayPointWalker>();
  ASSERT_TRUE(walker);
  float farthestRight = -10, thenLeft = 10;
  for (int i = 0; i < 50 * 9; ++i) {
    StepFrame();
    const float x = walker->transform()->position().x;
    farthestRight = std::max(farthestRight, x);
    if (farthestRight > 1.3f) thenLeft = std::min(thenLeft, x);
  }
  EXPECT_GT(farthestRight, 1.3f) << "across the road";
  EXPECT_LT(thenLeft, -1.3f) << "and back";
  EXPECT_EQ(errorCount(), 0);
}

}  // namespace
}  // namespace worldtest
