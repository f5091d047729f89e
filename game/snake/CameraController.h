// The follow camera. During play it chases the snake's head every physics step at a fixed
// offset, pulled back as the snake grows; in the creo view (a presentation mode toggled from a
// debug control) the offset and the camera's rotation also turn with the bends of the track.
// When the level is won it glides, over one second, to the camera pose the finish object carries
// (its first child), and from there rolls on along the finish with a long snake's head.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/core/EventsController.h"
#include "game/track/CurveSample.h"

namespace engine {
class Camera;
}

class CameraController : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;  // following runs only while set; its position is not used
  engine::Vector3 rotDir{0, 0, 1};
  float cameraAddDistance = 10;  // m along the offset direction
  float startFrontDistance = 0;
  float frontDistance = 0;
  float speedMultiply = 2;
  static engine::Ref<CameraController> get;
  float addDistanceByArmySize = 0;
  engine::Quaternion startRotation{1, 0, 0, 0};
  engine::Vector3 sideOffset{0, 0, 0};  // m, world: camera minus head
  bool autoSideOffset = false;
  engine::Vector3 rotatedSideOffset{0, 0, 0};
  engine::Vector3 targetPosition{0, 0, 0};
  bool creoView = false;
  float maxCamDist = 0;  // m
  engine::Vector3 lastDir{0, 0, 0};
  CurveSample targetSample;
  // Out of the creo view the camera may still swing a little into the bends: it turns about the
  // vertical by this share of the track's heading against the camera's own at the start, at most
  // maxTurnAngle degrees either way, eased in. 0 keeps the rotation fixed for the whole level.
  float turnWithTrack = 0;
  float maxTurnAngle = 25;  // degrees
  float turnAngle = 0;      // degrees about the world's up, the swing in use

  void CalculateCameraDistanceBySnakeData();
  void FollowTarget();
  // The swing about the vertical (degrees) for the track's direction there, eased over dt.
  float SwingIntoBend(const engine::Vector3& trackDirection, float dt);
  void SetFollowTarget(engine::SceneObject* _target);
  void SetFollowCamera(engine::Camera* targetCamera);
  void OnGameOver(EventsController::EGameOverReason overReason);
  engine::Routine IEFinishLogic();
  // Flips creoView (the core controller's debug operation CameraCreoView lands here).
  void ToggleCreoView() { creoView = !creoView; }

  // The direction from the origin interpolated by angle, the length linearly (t clamped to 0..1).
  static engine::Vector3 SlerpVector(const engine::Vector3& a, const engine::Vector3& b, float t);

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Following runs every physics step, frames come at their own pace: each frame draws the
  // camera between the poses of the last two steps, and each step starts again from the last
  // step's own pose, so that the chase is the same whatever the frame rate.
  engine::Vector3 stepPosition_{0, 0, 0}, prevStepPosition_{0, 0, 0};
  engine::Quaternion stepRotation_{1, 0, 0, 0}, prevStepRotation_{1, 0, 0, 0};
  bool smoothing_ = false;
  // Back on the last step's pose, and no more drawing between steps.
  void StopSmoothing();
};
