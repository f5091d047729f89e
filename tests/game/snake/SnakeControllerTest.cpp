// The movement controller's rules: placement and advance of the running distance, the win at
// the spline's end, the speed cap, the "Narrow" penalty and its spacing, Impact's cool-down,
// Kill, the per-segment scaling rates and the colour blend.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/core/EventsController.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

class SnakeControllerTest : public SnakeFixture {
 protected:
  // The wait lets the snake drop onto the track and, with the play rect not pressed, grow to its
  // fat size, which later tests take as their start. A failed ASSERT here makes gtest skip the
  // test body, so the tests use snake without checking it.
  void SetUp() override {
    SnakeFixture::SetUp();
    track = BuildTrack({{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 40}, {0, 0, 50}}});
    snake = SpawnSnake(Vector3(0, 0.3f, 3));
    ASSERT_TRUE(snake);
    StepSeconds(1.5f);  // on the ground and settled, fat
  }
  // Looked up through the builder on each call, so it needs a living head.
  engine::RigidBody& head() { return *builder().m_headFragment->body; }
  // Counts segments marked for removal, not those already gone. A segment counts from the request
  // until it is destroyed some 0.6 s later, so the reading must be taken before then.
  int Chosen() {
    int n = 0;
    for (S_Fragment* f : Segments()) n += f->isDestroying;
    return n;
  }
  // Counts whole-line matches only; a longer line that contains the text is not counted.
  int LogCount(const std::string& text) const {
    int n = 0;
    for (auto& l : logLines) n += l.text == text;
    return n;
  }
  // What the engine hands the head for a touch of `other` with one contact normal.
  engine::Collision Touch(SceneObject* other, const Vector3& normal) {
    engine::Collision c;
    c.gameObject = other;
    engine::ContactPoint p;
    p.normal = glm::normalize(normal);
    c.contacts.push_back(p);
    return c;
  }

  Spline* track = nullptr;
  SnakeController* snake = nullptr;
};

// The running distance stays 0 until the first movement step, although the head stands about 3 m
// along the track. That step projects the head onto the spline and takes the result as its start.
// Calling it directly shows the push in the velocity without a physics step in between.
TEST_F(SnakeControllerTest, NothingMovesBeforeTheTapAndTheFirstStepPlacesTheSnake) {
  EXPECT_EQ(snake->moveForce, 0);
  EXPECT_EQ(snake->curDistanceInCurv, 0);
  EXPECT_LT(glm::length(head().velocity()), 0.05f);
  const float projection = track->GetProjectionWholeDistance(snake->transform()->position());
  EXPECT_NEAR(projection, 3, 0.3f);
  Tap();
  EXPECT_EQ(snake->moveForce, 70);
  snake->RotationAndMoveByCurveSample();
  EXPECT_NEAR(snake->curDistanceInCurv, projection, 0.01f);
  EXPECT_GT(glm::dot(head().velocity(), Vector3(0, 0, 1)), 2.0f) << "pushed along the track";
}

// The distance grows by speed * 1.1 * the fixed step, so 3 m/s at 0.02 s gives 0.066 m. With the
// head too far aside it must not grow at all, so the aim point does not run away from a snake that
// was pushed off its line.
TEST_F(SnakeControllerTest, RunningDistanceWaitsForAHeadFartherThanPointNineFromTheAimPoint) {
  Tap();
  // Uses up the first step, which places the snake by projection. The cases below need steps that
  // advance from the distance already held.
  snake->RotationAndMoveByCurveSample();
  struct Case {
    const char* what;
    float side;  // metres to the side of the track
    bool advances;
  } cases[] = {{"on the line", 0, true}, {"0.5 m aside", 0.5f, true}, {"1.2 m aside", 1.2f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const float before = snake->curDistanceInCurv;
    Vector3 p = track->GetSampleAtDistance(before).location + Vector3(k.side, 0.43f, 0);
    // Position and velocity are both set anew for each case because the step itself pushes the
    // head.
    head().SetPosition(p);
    head().SetVelocity(Vector3(0, 0, 3));
    snake->RotationAndMoveByCurveSample();
    const float expected = k.advances ? 3 * 1.1f * engine::Time::fixedDeltaTime() : 0;
    EXPECT_NEAR(snake->curDistanceInCurv - before, expected, 1e-4f);
  }
}

// Checks both sides of the finish: 1.01 m before the end is still play, exactly 1 m wins. Further
// steps and half a second of frames must not raise the event or write the log line again.
TEST_F(SnakeControllerTest, SplineEndWinsOnceAtLengthMinusOne) {
  Tap();
  // The first step sets the distance from the head's position and would overwrite the value put in
  // by hand below.
  snake->RotationAndMoveByCurveSample();
  raised.clear();
  snake->curDistanceInCurv = track->Length - 1.01f;
  // At zero speed the step adds no distance. At 3 m/s it would add 0.066 m and cross the 0.01 m
  // that is left.
  head().SetVelocity(Vector3(0));
  snake->RotationAndMoveByCurveSample();
  EXPECT_EQ(Raised("OnGameOver"), 0);
  snake->curDistanceInCurv = track->Length - 1;
  snake->RotationAndMoveByCurveSample();
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_EQ(CoreController::gameState, EGameState::GameOver);
  EXPECT_TRUE(snake->finishLogic) << "the finish has begun";
  for (S_Fragment* f : Segments()) EXPECT_EQ(f->body->velocity(), Vector3(0));
  snake->RotationAndMoveByCurveSample();
  StepSeconds(0.5f);
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_EQ(LogCount("Spline end - WinGame"), 1);
  for (auto& l : logLines)
    if (l.text == "Spline end - WinGame") {
      EXPECT_EQ(l.level, engine::LogLevel::Info) << "a win is no error";
    }
}

// The threshold is 5 m/s in both sizes and includes 5 itself. Above it a fat segment is set to 5
// and a thin one to 6.5, so a thin segment at 5.1 comes out at 6.5. The limit applies to each
// segment, not just the head.
TEST_F(SnakeControllerTest, SpeedCapInBothSizes) {
  struct Case {
    bool large;
    float speed, after;
  } cases[] = {{true, 7, 5}, {true, 5, 5}, {true, 4, 4}, {false, 5.1f, 6.5f}, {false, 5, 5}, {false, 9, 6.5f}};
  for (const Case& k : cases) {
    const Vector3 dir(0, 0, 1);
    SCOPED_TRACE(testing::Message() << (k.large ? "fat " : "thin ") << k.speed);
    snake->isLarge = k.large;
    for (S_Fragment* f : Segments()) f->body->SetVelocity(dir * k.speed);
    snake->LimitVelocity();
    for (S_Fragment* f : Segments()) {
      EXPECT_NEAR(glm::length(f->body->velocity()), k.after, 1e-4f);
      EXPECT_NEAR(glm::dot(glm::normalize(f->body->velocity()), dir), 1, 1e-5f);
    }
  }
  // The cap keeps the direction.
  const Vector3 dir = glm::normalize(Vector3(1, 0.2f, -2));
  snake->isLarge = true;
  head().SetVelocity(dir * 9.0f);
  snake->LimitVelocity();
  EXPECT_NEAR(glm::distance(head().velocity(), dir * 5.0f), 0, 1e-4f);
}

TEST_F(SnakeControllerTest, NarrowPenaltyStrikesAFatHeadOnWallsOnly) {
  SceneObject* narrow = engine::CreateObject("narrow piece");
  narrow->SetTag("Narrow");
  SceneObject* plain = engine::CreateObject("wide piece");
  struct Case {
    const char* what;
    bool large;
    bool narrowTag;
    Vector3 normal;
    bool finish;
    int removals;
  } cases[] = {
      {"fat on a narrow floor", true, true, {0, 1, 0}, false, 0},
      {"fat at exactly 0.8 up", true, true, {0.6f, 0.8f, 0}, false, 0},
      {"fat on a narrow wall", true, true, {1, 0, 0}, false, 1},
      {"fat on a steep narrow edge", true, true, {0.61f, 0.79f, 0}, false, 1},
      {"thin on a narrow wall", false, true, {1, 0, 0}, false, 0},
      {"fat on a wide wall", true, false, {1, 0, 0}, false, 0},
      {"fat on a narrow wall during the finish", true, true, {1, 0, 0}, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    StepSeconds(1);  // past any earlier penalty's spacing and removal
    // Clears marks by hand so that Chosen() counts only what this case's touch has chosen.
    for (S_Fragment* f : Segments()) f->isDestroying = false;
    snake->isLarge = k.large;
    snake->finishLogic = k.finish;
    snake->isGrounded = false;
    // From rest, the velocity after the touch is the knock-back alone, which makes it equal to
    // impulse over mass.
    head().SetVelocity(Vector3(0));
    const size_t before = Segments().size();
    snake->OnCollisionStay(Touch(k.narrowTag ? narrow : plain, k.normal));
    EXPECT_TRUE(snake->isGrounded);
    EXPECT_EQ(Chosen(), k.removals);
    if (k.removals) {
      // Knocked back: an impulse of 5 against the head's forward.
      EXPECT_NEAR(glm::dot(head().velocity(), snake->transform()->forward()), -5 / head().mass(), 1e-3f);
    }
    StepSeconds(0.7f);
    EXPECT_EQ(Segments().size(), before - static_cast<size_t>(k.removals));
    // One segment is always added. After a removal that restores six; otherwise there are seven,
    // so the new one just ahead of the tail is destroyed again. Destroying it directly goes round
    // the builder, so its entry is erased by hand after the frame.
    builder().AddBodySegment();  // back to six for the next case
    if (!k.removals) engine::Destroy(Segments()[Segments().size() - 2]->gameObject());
    StepFrame();
    if (!k.removals) builder().snakeFragments.erase(builder().snakeFragments.end() - 2);
  }
}

// A touch within 0.3 s of the last penalty costs nothing, even against the opposite wall. At a gap
// of 0.35 s the first segment is still shrinking, so both show as chosen and the count is 2.
TEST_F(SnakeControllerTest, NarrowPenaltyIsSpacedByPointThreeSecondsOfGameTime) {
  SceneObject* narrow = engine::CreateObject("narrow piece");
  narrow->SetTag("Narrow");
  snake->isLarge = true;
  struct Case {
    float gap;  // seconds between two touches
    int removals;
  } cases[] = {{0, 1}, {0.2f, 1}, {0.35f, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.gap);
    StepSeconds(1);
    snake->OnCollisionStay(Touch(narrow, {1, 0, 0}));
    StepSeconds(k.gap);
    // The frames stepped in between set the size from the play rect, so it is fixed again right
    // before the second touch.
    snake->isLarge = true;
    snake->OnCollisionStay(Touch(narrow, {-1, 0, 0}));
    EXPECT_EQ(Chosen(), k.removals);
    StepSeconds(0.7f);
    for (int i = 0; i < k.removals; ++i) builder().AddBodySegment();
  }
}

// Impact takes a segment, knocks the head back with an impulse of 50 and starts a 0.5 s cool-down.
// A refused call must not restart it: the one at 0.45 s is ignored, yet the one at 0.55 s counts.
// The first segment lives until 0.6 s, so both are still there to be counted.
TEST_F(SnakeControllerTest, ImpactHasACoolDown) {
  StepSeconds(1);
  EXPECT_LE(snake->hitDelay, 0) << "the cool-down ran down with frame time";
  head().SetVelocity(Vector3(0));
  snake->Impact();
  EXPECT_NEAR(snake->hitDelay, 0.5f, 1e-6f);
  EXPECT_NEAR(glm::dot(head().velocity(), snake->transform()->forward()), -50 / head().mass(), 1e-3f);
  snake->Impact();
  EXPECT_EQ(Chosen(), 1);
  StepSeconds(0.45f);
  snake->Impact();
  EXPECT_EQ(Chosen(), 1) << "still cooling down";
  StepSeconds(0.1f);
  snake->Impact();
  EXPECT_EQ(Chosen(), 2);
}

TEST_F(SnakeControllerTest, KillTwiceLosesOnceAndStopsScaling) {
  Tap();
  raised.clear();
  snake->Kill();
  snake->Kill();
  EXPECT_TRUE(snake->isDead);
  EXPECT_EQ(Raised("OnGameOver"), 1);
  EXPECT_EQ(LogCount("Snake Killed"), 1);
  const Vector3 scale = snake->transform()->localScale();
  // Pressing would make a living snake thin, so an unchanged scale shows that death stops the
  // scaling.
  playRect->pressed = true;
  StepSeconds(0.5f);
  EXPECT_EQ(snake->transform()->localScale(), scale);
}

// Each segment covers a share of the way left to its target: dt * 17 for the first, then 0.75 and
// 0.5625 of that. A segment already at the target is passed over without lowering the rate, so
// with index 2 settled, index 3 gets the 0.5625.
TEST_F(SnakeControllerTest, SegmentsNearerTheHeadScaleFaster) {
  struct Case {
    const char* what;
    bool pressed;
    float from;
    int settled;  // index of a segment already at the target (-1: none)
    float to;
  } cases[] = {
      {"released: towards fat", false, 0.8f, -1, 1.5f},
      {"pressed: towards thin", true, 1.5f, -1, 0.8f},
      {"a settled segment keeps the rate", false, 0.8f, 2, 1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<S_Fragment*> segs = Segments();
    for (S_Fragment* f : segs) f->transform()->SetLocalScale(Vector3(k.from));
    if (k.settled >= 0) segs[static_cast<size_t>(k.settled)]->transform()->SetLocalScale(Vector3(k.to));
    playRect->pressed = k.pressed;
    StepFrame();
    EXPECT_EQ(snake->isLarge, !k.pressed);
    EXPECT_EQ(snake->scaleDirrection, k.pressed ? 1 : -1);
    EXPECT_EQ(snake->targetScale, Vector3(k.to));
    const float step = engine::Time::deltaTime() * 17;
    float rate = 1;
    for (size_t i = 0; i < segs.size(); ++i) {
      float s = segs[i]->transform()->localScale().x;
      if (static_cast<int>(i) == k.settled) {
        EXPECT_EQ(s, k.to);
        continue;
      }
      EXPECT_NEAR(s, k.from + (k.to - k.from) * rate * step, 1e-4f) << "segment " << i;
      rate *= 0.75f;
    }
  }
}

// Blending closes dt * 5 of the gap each frame, towards smallColor when thin and the segment's
// defaultColor when fat. A segment whose damage flash is running is left out, so segment 3 must
// not move towards thin in that frame.
TEST_F(SnakeControllerTest, ColourBlendsTowardsTheSizeColourExceptWhileFlashing) {
  std::vector<S_Fragment*> segs = Segments();
  const engine::Color fat = segs[0]->defaultColor, thin = builder().smallColor;
  for (S_Fragment* f : segs) EXPECT_NEAR(f->m_mat->GetColor("_BaseColor").g, fat.g, 1e-3f);
  playRect->pressed = true;
  StepFrame();  // the controller turns thin
  segs[3]->AnimateDamage(engine::Color(1, 1, 1, 1));
  std::vector<engine::Color> before;
  // Read after the size change and the start of the flash, so that exactly one frame of blending
  // lies between these colours and the ones compared.
  for (S_Fragment* f : segs) before.push_back(f->m_mat->GetColor("_BaseColor"));
  StepFrame();
  const float k = engine::Time::deltaTime() * 5;
  for (size_t i = 0; i < segs.size(); ++i) {
    SCOPED_TRACE(i);
    engine::Color c = segs[i]->m_mat->GetColor("_BaseColor");
    engine::Color expected = i == 3 ? before[i] : engine::Color::Lerp(before[i], thin, k);
    EXPECT_NEAR(c.r, expected.r, 1e-5f);
    EXPECT_NEAR(c.g, expected.g, 1e-5f);
    EXPECT_NEAR(c.b, expected.b, 1e-5f);
  }
  // Long enough for segment 3 to end its flash and catch up with the others. For a segment
  // blending all the time, less than a thousandth of the gap is left after 1.5 s.
  StepSeconds(1.5f);
  for (S_Fragment* f : segs) {
    engine::Color c = f->m_mat->GetColor("_BaseColor");
    EXPECT_NEAR(c.g, thin.g, 0.02f);
    EXPECT_NEAR(c.b, thin.b, 0.02f);
  }
  // Released: back towards each segment's own fat colour.
  playRect->pressed = false;
  StepSeconds(1.5f);
  for (S_Fragment* f : segs) EXPECT_NEAR(f->m_mat->GetColor("_BaseColor").b, fat.b, 0.02f);
}

// No tap and no movement step has happened, so the distance is still 0 although the head is some
// way along the track.
TEST_F(SnakeControllerTest, SummaryForTheRunReport) {
  SnakeController::Summary s = SnakeController::CurrentSummary();
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.segments, 6);
  EXPECT_EQ(s.distance, 0);
  EXPECT_TRUE(s.isLarge);
  EXPECT_FALSE(s.isDead);
  EXPECT_EQ(s.headPosition, snake->transform()->position());
  // Destroyed at once, not at the end of a frame, because the next two lines check straight away
  // that the static summary reports no snake and that the tap listener is gone. The fixture's
  // snake pointer must not be used after this.
  engine::DestroyImmediate(snake->gameObject());
  EXPECT_FALSE(SnakeController::CurrentSummary().present);
  EXPECT_EQ(EventsController::OnTapToPlay.Count(), 0u) << "the controller left the hub";
}

}  // namespace
}  // namespace snaketest
