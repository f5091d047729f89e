// Seats on a vehicle in two columns, seated first free first; way points answering the nearest
// unreached one.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/level/PassengersGenerator.h"
#include "game/level/WayPoint.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

// Builds boats at chosen poses and checks which world position a seat number maps to and who gets
// a seat, then checks which way point a query returns. Boat makes a fresh vehicle per call, so the
// cases share no passengers. GetPointPosition is first held against worked positions and then
// serves as the reference for where AddPassenger puts someone. Way points enter the static
// WayPoint::allWayPoints as they are added, so their test destroys its own before it ends.
class PassengersTest : public testsupport::EngineFixture {
 protected:
  PassengersGenerator* Boat(const Vector3& position, float yawDegrees, float scale) {
    engine::SceneObject* o = engine::CreateObject("Boat");
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(Vector3(0, yawDegrees, 0));
    o->transform().SetLocalScale(Vector3(scale));
    auto* g = o->AddComponent<PassengersGenerator>();
    // x is the gap between the columns, y the step from row to row and z the distance to the first
    // row. Seat 6 is the left one of row 3, counted from 0, so its local x is -2 / 2 = -1 and its
    // z is 3 + 3 * 1.5 = 7.5.
    g->width_step_offset = Vector3(2, 1.5f, 3);
    g->y = 0.5f;
    return g;
  }
  static void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
};

TEST_F(PassengersTest, SeatsLieInTwoColumnsFrontRowFirstOnTheVehicle) {
  struct Case {
    Vector3 position;
    float yaw, scale;
    int seat;
    Vector3 expected;
  } cases[] = {
      {{0, 0, 0}, 0, 1, 0, {-1, 0.5f, 3}},
      {{0, 0, 0}, 0, 1, 1, {1, 0.5f, 3}},
      {{0, 0, 0}, 0, 1, 5, {1, 0.5f, 6}},
      {{0, 0, 0}, 0, 1, 6, {-1, 0.5f, 7.5f}},
      // Turned a quarter right (local +z is world +x), twice the size, moved: seat 1's local
      // (1, 0.5, 3) is (2, 1, 6) scaled, (6, 1, -2) turned.
      {{10, 0, 0}, 90, 2, 1, {16, 1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    ExpectNear(Boat(c.position, c.yaw, c.scale)->GetPointPosition(c.seat), c.expected);
  }
}

TEST_F(PassengersTest, PassengersTakeTheFirstFreeSeatUntilTheBoatIsFull) {
  PassengersGenerator* boat = Boat({5, 0, 0}, 90, 1);
  std::vector<engine::SceneObject*> people;
  for (int i = 0; i < 9; ++i) people.push_back(engine::CreateObject("P" + std::to_string(i)));

  for (int i = 0; i < 8; ++i) boat->AddPassenger(people[static_cast<size_t>(i)]);
  EXPECT_EQ(boat->passengersLeft, 8);
  EXPECT_TRUE(Logged("Passenger added to index: 7"));
  engine::SceneObject* third = people[2];
  EXPECT_EQ(third->transform().parent(), &boat->gameObject()->transform());
  // Seat 2 is local (-1, 0.5, 4.5); the quarter turn and the move to x = 5 put it at (9.5, 0.5,
  // 1).
  ExpectNear(third->transform().position(), boat->GetPointPosition(2));
  ExpectNear(third->transform().forward(), Vector3(1, 0, 0));  // faces the boat's forward

  logLines.clear();
  boat->AddPassenger(people[8]);  // the ninth: no seat left
  boat->AddPassenger(people[0]);  // already seated
  EXPECT_EQ(boat->passengersLeft, 8);
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_EQ(logLines[0].text, "Boat Cant add passenger to boat");
  EXPECT_EQ(logLines[1].text, "Boat Cant add passenger to boat");
  EXPECT_EQ(people[8]->transform().parent(), nullptr);

  // A freed seat is the next one taken.
  boat->passengers[3] = nullptr;
  int index = -1;
  EXPECT_TRUE(boat->IsCanAddPassenger(people[8], index));
  EXPECT_EQ(index, 3);
  // Seat 3 is still free, so this refusal comes from people[1] already having a seat. The index is
  // written on a refusal too: it falls from 3 back to 0, so only the return value tells whether it
  // names a seat.
  EXPECT_FALSE(boat->IsCanAddPassenger(people[1], index));
  EXPECT_EQ(index, 0);
}

TEST_F(PassengersTest, TheNearestUnreachedWayPointAnswersEarlierOnATie) {
  auto point = [](const char* name, const Vector3& at) {
    engine::SceneObject* o = engine::CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<WayPoint>();
  };
  WayPoint* a = point("A", {3, 0, 0});
  WayPoint* b = point("B", {-3, 0, 0});  // as far as A
  WayPoint* c = point("C", {0, 0, 1});
  engine::SceneObject* from = engine::CreateObject("Walker");
  const engine::Transform* t = &from->transform();

  EXPECT_EQ(WayPoint::GetClosestWayPoint(t), c);
  c->reached = true;
  EXPECT_EQ(WayPoint::GetClosestWayPoint(t), a);  // the tie goes to the earlier point
  // No frame is stepped before the next query, so destroying A has to take it out of the list at
  // once.
  engine::DestroyImmediate(a->gameObject());
  EXPECT_EQ(WayPoint::GetClosestWayPoint(t), b);
  b->reached = true;
  EXPECT_EQ(WayPoint::GetClosestWayPoint(t), nullptr);
  engine::DestroyImmediate(b->gameObject());
  engine::DestroyImmediate(c->gameObject());
  EXPECT_TRUE(WayPoint::allWayPoints.empty());
}

}  // namespace
