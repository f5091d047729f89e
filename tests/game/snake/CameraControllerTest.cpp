// The follow camera: distance by the snake's length, following with a fixed rotation or turning
// with the track in the creo view, the zero offset, and the glide to the finish pose on a win.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/core/EventsController.h"
#include "game/level/LocationController.h"
#include "game/snake/CameraController.h"
#include "tests/game/snake/SnakeFixture.h"

namespace snaketest {
namespace {

// Drives the follow camera through a played track and through single events, comparing its pose
// with one worked out from the head, the offset and the finish. MakeCamera places the camera
// before the controller is added, because the follow offset is measured from that placement during
// the wait before the tap. The follow tests then tap and step frames, while the win test raises
// OnGameOver itself and needs only the pose that MakeFinish hangs under the finish. Snake,
// location and camera are reached through static `get` references, so the order in which they are
// created matters.
class CameraControllerTest : public SnakeFixture {
 protected:
  CameraController* MakeCamera(const Vector3& position, const Vector3& euler) {
    SceneObject* o = runtime().CreateObject("Main Camera");
    o->transform().SetPosition(position);
    o->transform().SetRotation(engine::math::Euler(euler));
    o->AddComponent<engine::Camera>();
    return o->AddComponent<CameraController>();
  }
  // The location's finish object with its camera pose as first child (the location loader is
  // kept asleep: only its reference to the finish is wanted).
  SceneObject* MakeFinish(const Vector3& posePosition, const Quaternion& poseRotation) {
    SceneObject* finish = runtime().CreateObject("Finish");
    runtime().CreateObject("Finish mark", &finish->transform());
    SceneObject* loaderObject = runtime().CreateObject("Level");
    // Has to come before AddComponent, so that the loader is added to an object that is already
    // inactive. Its static reference is then set by hand below.
    loaderObject->SetActive(false);
    auto* loader = loaderObject->AddComponent<LocationController>();
    loader->createdFinishObj = finish;
    LocationController::get = loader;
    SceneObject* pose = runtime().CreateObject("Camera pose", &finish->transform());
    // The pose is created after the mark, so without this it would be the second child and the
    // mark would stand in its place.
    pose->transform().SetSiblingIndex(0);
    pose->transform().SetPositionAndRotation(posePosition, poseRotation);
    return pose;
  }
};

TEST_F(CameraControllerTest, DistanceGrowsWithTheSnakeUpToMaxCamDist) {
  BuildCurvyTrack();
  ASSERT_TRUE(SpawnSnake(Vector3(0, 0.3f, 0), R"({"startSegmentsCount": 2})"));
  CameraController* cam = MakeCamera({0, 9, -9}, {40, 0, 0});
  ASSERT_EQ(Segments().size(), 5u);
  // With five segments the uncapped distance is 3: a cap of 2 cuts it to 2, a cap of 10 leaves it,
  // and a cap of 0 allows none. The front distance depends on isLarge alone, 0.3 or 0.
  struct Case {
    float maxCamDist;
    bool large;
    float distance, front;
  } cases[] = {{2, true, 2, 0.3f}, {10, true, 3, 0.3f}, {10, false, 3, 0}, {0, true, 0, 0.3f}};
  for (const Case& k : cases) {
    cam->maxCamDist = k.maxCamDist;
    SnakeController::get->isLarge = k.large;
    cam->CalculateCameraDistanceBySnakeData();
    EXPECT_FLOAT_EQ(cam->cameraAddDistance, k.distance) << k.maxCamDist;
    EXPECT_FLOAT_EQ(cam->frontDistance, k.front);
  }
}

// How the camera's rotation behaves during play: fixed, turning with the track (the creo view),
// or swinging a share of the bends' turn, bounded.
enum class View { Fixed, Creo, Swing };

class CameraFollowTest : public CameraControllerTest, public testing::WithParamInterface<View> {};

TEST_P(CameraFollowTest, FollowsTheHeadWithARotationFixedOrTurningWithTheTrack) {
  const View view = GetParam();
  BuildCurvyTrack();
  SnakeController* snake = SpawnSnake();
  CameraController* cam = MakeCamera({0, 9, -9}, {40, 0, 0});
  cam->target = snake->gameObject();
  cam->autoSideOffset = true;
  cam->maxCamDist = 4;
  cam->creoView = view == View::Creo;
  if (view == View::Swing) {
    cam->turnWithTrack = 0.5f;
    cam->maxTurnAngle = 15;
  }
  // The offset is measured in this second of waiting, while snake and camera both stand still.
  // Tapping first would mix the snake's movement into it.
  StepSeconds(1);
  const Vector3 offset = cam->sideOffset;
  EXPECT_NEAR(glm::distance(offset, Vector3(0, 9, -9) - Vector3(0, 0.3f, 0)), 0, 0.2f) << "measured before the first frame";
  const Quaternion start = cam->transform()->rotation();
  EXPECT_EQ(cam->transform()->position(), Vector3(0, 9, -9)) << "still before the tap";
  Tap();
  StepFrame();
  StepFrame();
  EXPECT_LT(engine::math::Angle(cam->transform()->rotation(), start), 0.01f) << "the first steps turn nothing";
  float turned = 0, worstLag = 0, swung = 0, firstSwing = 0, worstTilt = 0;
  // Runs to the end of the game, won or lost, so the extremes below cover the whole track. The
  // follow settings must be in place before this point.
  while (CoreController::gameState == EGameState::Game) {
    StepFrame();
    turned = std::max(turned, engine::math::Angle(cam->transform()->rotation(), start));
    swung = std::max(swung, glm::distance(cam->rotatedSideOffset, offset));
    // Keeps the first swing beyond one degree with its sign, and 0 means none yet. The later
    // maxima drop the sign, so this alone shows which way the camera turned.
    if (firstSwing == 0 && std::abs(cam->turnAngle) > 1) firstSwing = cam->turnAngle;
    // Swinging turns about the vertical only: the camera looks down as steeply as it did.
    const Vector3 look = cam->transform()->forward();
    // The forward vector's downward part gives the pitch, which starts at the 40 degrees passed to
    // MakeCamera. The creo view is left out because there the whole rotation follows the track.
    if (view != View::Creo) worstTilt = std::max(worstTilt, std::abs(std::asin(-look.y) * engine::math::kRad2Deg - 40));
    const Quaternion swing = engine::math::AngleAxis(cam->turnAngle, Vector3(0, 1, 0));
    // The ideal place is the head plus the offset, lengthened along its own direction and then
    // swung. An offset of (0, 8.7, -9) is about 12.5 long, so an added distance of 3.6 puts the
    // camera about 16.1 from the head.
    Vector3 wanted = snake->transform()->position() +
                     swing * (cam->rotatedSideOffset + glm::normalize(cam->rotatedSideOffset) * cam->cameraAddDistance);
    worstLag = std::max(worstLag, glm::distance(cam->transform()->position(), wanted));
  }
  // Below the cap of 4, so here the snake's length decides the distance and not maxCamDist.
  EXPECT_FLOAT_EQ(cam->cameraAddDistance, 3.6f);
  EXPECT_LT(worstLag, 4.0f) << "the camera keeps up";
  EXPECT_LT(worstTilt, 0.01f);
  switch (view) {
    case View::Creo:
      EXPECT_GT(turned, 20.0f) << "turned with the bends";
      EXPECT_GT(swung, 5.0f) << "the offset turned with the bends";
      break;
    case View::Fixed:
      // Exact on purpose: a fixed view must not touch the rotation at all, so there is no rounding
      // to allow for.
      EXPECT_EQ(turned, 0.0f);
      EXPECT_EQ(cam->rotatedSideOffset, offset);
      break;
    case View::Swing:
      EXPECT_GT(turned, 8.0f) << "swung into the bends";
      EXPECT_LT(turned, 15.01f) << "no further than maxTurnAngle";
      EXPECT_GT(firstSwing, 0.0f) << "the first bend turns right, and so does the camera";
      EXPECT_EQ(cam->rotatedSideOffset, offset) << "the offset itself is left as measured";
      break;
  }
}

// Each view becomes a test of its own, named by the suffix returned here. GoogleTest needs these
// suffixes to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Views, CameraFollowTest, testing::Values(View::Fixed, View::Creo, View::Swing),
                         [](const testing::TestParamInfo<View>& i) {
                           return i.param == View::Fixed ? "fixed" : i.param == View::Creo ? "creo" : "swing";
                         });

TEST_F(CameraControllerTest, ZeroOffsetChasesTheHeadItself) {
  BuildCurvyTrack();
  SnakeController* snake = SpawnSnake();
  CameraController* cam = MakeCamera({0, 3, -3}, {40, 0, 0});
  // autoSideOffset is left alone here, so no offset is measured and it stays zero.
  cam->target = snake->gameObject();
  cam->maxCamDist = 4;
  StepSeconds(1);
  Tap();
  StepSeconds(3);
  EXPECT_EQ(cam->rotatedSideOffset, Vector3(0));
  // A zero offset has no direction to lengthen, and normalising it would give NaN. A NaN position
  // fails this comparison too, so the check covers that case as well as the distance.
  EXPECT_LT(glm::distance(cam->transform()->position(), snake->transform()->position()), 2.0f);
}

TEST_F(CameraControllerTest, WithoutATargetNothingFollows) {
  BuildCurvyTrack();
  SpawnSnake();
  // The target is left unset while the snake runs off, so the camera must keep its exact starting
  // position.
  CameraController* cam = MakeCamera({0, 9, -9}, {40, 0, 0});
  StepSeconds(1);
  Tap();
  StepSeconds(2);
  EXPECT_EQ(cam->transform()->position(), Vector3(0, 9, -9));
}

TEST_F(CameraControllerTest, WinGlidesToTheFinishPoseLosingDoesNot) {
  struct Case {
    EventsController::EGameOverReason reason;
    bool glides;
  } cases[] = {{EventsController::EGameOverReason::Lose, false},
               {EventsController::EGameOverReason::Exit, false},
               {EventsController::EGameOverReason::Win, true}};
  const Vector3 posePosition(4, 6, 30);
  const Quaternion poseRotation = engine::math::Euler({20, 90, 0});
  MakeFinish(posePosition, poseRotation);
  for (const Case& k : cases) {
    SCOPED_TRACE(EventsController::ReasonName(k.reason));
    CameraController* cam = MakeCamera({0, 9, -9}, {40, 0, 0});
    // Gives the new camera a frame to start before the event is raised.
    StepFrame();
    fps = 4;  // frames of 0.25 s
    EventsController::OnGameOver.Raise(k.reason);
    // Four frames of 0.25 s make the one second the glide lasts: after the third the camera must
    // still be on its way, after the fourth it must be there.
    for (int frame = 1; frame <= 4; ++frame) {
      StepFrame();
      if (!k.glides) continue;
      if (frame < 4) {
        EXPECT_GT(glm::distance(cam->transform()->position(), posePosition), 0.5f) << frame;
      }
    }
    if (k.glides) {
      EXPECT_NEAR(glm::distance(cam->transform()->position(), posePosition), 0, 1e-4f);
      EXPECT_NEAR(engine::math::Angle(cam->transform()->rotation(), poseRotation), 0, 0.05f);
    } else {
      EXPECT_EQ(cam->transform()->position(), Vector3(0, 9, -9));
    }
    // The next case starts its camera at the normal rate, and destroying this one leaves a single
    // camera to answer the next game over.
    fps = 60;
    engine::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraControllerTest, CoreControllerSwitchesTheCreoView) {
  CameraController* cam = MakeCamera({0, 9, -9}, {40, 0, 0});
  EXPECT_FALSE(cam->creoView);
  core->CameraCreoView();
  // No frame is stepped in between, so the switch has to act at once, and a second call undoes it.
  EXPECT_TRUE(cam->creoView);
  core->CameraCreoView();
  EXPECT_FALSE(cam->creoView);
  EXPECT_EQ(CameraController::get.Get(), cam);
}

TEST(CameraSlerpTest, DirectionByAngleLengthLinearly) {
  // Halfway from length 2 along x to length 4 along y is 45 degrees at length 3. A zero vector has
  // no direction, so that case comes out as a plain linear blend, and t = 2 is held at 1 and gives
  // b.
  struct Case {
    Vector3 a, b;
    float t;
    Vector3 expected;
  } cases[] = {
      {{2, 0, 0}, {0, 4, 0}, 0.5f, Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0) * 3.0f},
      {{1, 0, 0}, {3, 0, 0}, 0.25f, {1.5f, 0, 0}},
      {{0, 0, 0}, {0, 0, 2}, 0.5f, {0, 0, 1}},
      {{1, 0, 0}, {0, 1, 0}, 2.0f, {0, 1, 0}},
  };
  for (const Case& k : cases) {
    Vector3 r = CameraController::SlerpVector(k.a, k.b, k.t);
    EXPECT_NEAR(glm::distance(r, k.expected), 0, 1e-5f);
  }
  // Opposite directions still turn through a perpendicular, keeping the length.
  Vector3 half = CameraController::SlerpVector({0, 0, 2}, {0, 0, -2}, 0.5f);
  // Many perpendiculars would do, so only the length and the vanished z are checked, not which
  // side the turn takes.
  EXPECT_NEAR(glm::length(half), 2, 1e-5f);
  EXPECT_NEAR(half.z, 0, 1e-5f);
}

}  // namespace
}  // namespace snaketest
