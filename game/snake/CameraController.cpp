#include "game/snake/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/core/CoreController.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"


using engine::Quaternion;
using engine::Vector3;

engine::Ref<CameraController> CameraController::get;

namespace {
bool IsZero(const Vector3& v) { return v == Vector3(0); }

Vector3 SafeNormalize(const Vector3& v) {
  float len = glm::length(v);
  return len > engine::math::kEpsilon ? v / len : Vector3(0);
}

// Normalised linear interpolation, the shorter way round.
Quaternion Nlerp(const Quaternion& a, Quaternion b, float t) {
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

// The level's main spline: the location loader's, which the level layout names too.
Spline* MainSpline() {
  Spline* s = LocationController::get ? LocationController::get->mainLevelSpline.Get() : nullptr;
  if (!s && LevelPrefab::get) s = LevelPrefab::get->m_spline.Get();
  return s && !s->curves.empty() ? s : nullptr;
}

// The camera pose of the finish: the first child of the level's finish object.
engine::SceneObject* FinishPose() {
  engine::SceneObject* finish = LocationController::get ? LocationController::get->createdFinishObj.Get() : nullptr;
  if (!finish || finish->transform().childCount() == 0) return nullptr;
  return finish->transform().GetChild(0)->gameObject();
}

// The finish object's forward axis, level.
Vector3 FinishForward() {
  engine::SceneObject* finish = LocationController::get ? LocationController::get->createdFinishObj.Get() : nullptr;
  if (!finish) return Vector3(0);
  Vector3 f = finish->transform().forward();
  f.y = 0;
  return SafeNormalize(f);
}

// Metres the finish pose must roll along the finish's forward axis to keep the snake's head in
// shot: a long snake runs its head far along the platform, out of the pose's view, while its
// tail is still crossing. The head may run kFinishHeadAhead past the pose before the camera
// moves, which keeps it just below the reward panel.
constexpr float kFinishHeadAhead = 11.0f;
float FinishRoll(const engine::Transform& pose) {
  SnakeController* snake = SnakeController::get.Get();
  if (!snake) return 0;
  return glm::dot(FinishForward(), snake->transform()->position() - pose.position()) - kFinishHeadAhead;
}
}  // namespace

Vector3 CameraController::SlerpVector(const Vector3& a, const Vector3& b, float t) {
  t = engine::math::Clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < engine::math::kEpsilon || lb < engine::math::kEpsilon) return a + (b - a) * t;
  Vector3 da = a / la, db = b / lb;
  float cosine = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
  Vector3 across = db - da * cosine;
  if (glm::length(across) < 1e-5f) {
    if (cosine > 0) return da * (la + (lb - la) * t);
    // Opposite directions: turn through any perpendicular.
    across = glm::cross(da, std::abs(da.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
  }
  across = glm::normalize(across);
  float angle = std::acos(cosine) * t;
  return (da * std::cos(angle) + across * std::sin(angle)) * (la + (lb - la) * t);
}

void CameraController::Awake() {
  get = this;
  EventsController::OnGameOver.Add(this, &CameraController::OnGameOver);
}

void CameraController::OnDestroy() { EventsController::OnGameOver.Remove(this, &CameraController::OnGameOver); }

void CameraController::Start() {
  rotDir = transform()->forward();
  startRotation = transform()->rotation();
  if (autoSideOffset && SnakeController::get)
    sideOffset = transform()->position() - SnakeController::get->transform()->position();
}

void CameraController::FixedUpdate() {
  if (!target || CoreController::gameState != EGameState::Game) {
    StopSmoothing();
    return;
  }
  engine::Transform* t = transform();
  if (smoothing_) t->SetPositionAndRotation(stepPosition_, stepRotation_);
  prevStepPosition_ = t->position();
  prevStepRotation_ = t->rotation();
  CalculateCameraDistanceBySnakeData();
  FollowTarget();
  stepPosition_ = t->position();
  stepRotation_ = t->rotation();
  smoothing_ = true;
}

void CameraController::LateUpdate() {
  if (!smoothing_) return;
  const float k = engine::Time::stepFraction();
  transform()->SetPositionAndRotation(prevStepPosition_ + (stepPosition_ - prevStepPosition_) * k,
                                      engine::math::Slerp(prevStepRotation_, stepRotation_, k));
}

void CameraController::StopSmoothing() {
  if (!smoothing_) return;
  smoothing_ = false;
  transform()->SetPositionAndRotation(stepPosition_, stepRotation_);
}

void CameraController::CalculateCameraDistanceBySnakeData() {
  SnakeController* snake = SnakeController::get.Get();
  ::SnakeBuilder* builder = snake ? snake->SnakeBuilder.Get() : nullptr;
  float n = builder ? static_cast<float>(builder->snakeFragments.size()) : 0.0f;
  cameraAddDistance = std::clamp(n * 0.6f, 0.0f, std::max(0.0f, maxCamDist));
  frontDistance = startFrontDistance + (snake && snake->isLarge ? 0.3f : 0.0f);
}

void CameraController::FollowTarget() {
  SnakeController* snake = SnakeController::get.Get();
  if (!snake) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform* t = transform();
  targetPosition = snake->transform()->position();

  Vector3 u = lastDir;
  if (Spline* spline = MainSpline()) {
    float d = std::max(0.0f, snake->curDistanceInCurv);
    Vector3 along = spline->GetSampleAtDistance(d + 5).location - spline->GetSampleAtDistance(d).location;
    if (!IsZero(along)) u = glm::normalize(along);  // at the very end the last direction holds
  }
  if (IsZero(rotatedSideOffset)) rotatedSideOffset = sideOffset;
  Quaternion q(1, 0, 0, 0);
  if (!IsZero(lastDir) && !IsZero(u)) q = engine::math::FromToRotation(lastDir, u);

  if (creoView) {
    rotatedSideOffset = q * rotatedSideOffset;
    startRotation = q * startRotation;
    t->SetRotation(engine::math::Slerp(t->rotation(), startRotation, dt * 2));
    targetPosition += rotatedSideOffset + SafeNormalize(rotatedSideOffset) * cameraAddDistance;
  } else {
    const Quaternion swing = engine::math::AngleAxis(SwingIntoBend(u, dt), Vector3(0, 1, 0));
    t->SetRotation(swing * startRotation);  // without a swing: fixed for the whole level
    targetPosition += swing * (rotatedSideOffset + SafeNormalize(rotatedSideOffset) * cameraAddDistance);
  }

  Vector3 p = SlerpVector(t->position(), targetPosition, dt * 1.4f * speedMultiply);
  p = engine::math::MoveTowards(p, targetPosition, dt * 0.5f * speedMultiply);
  t->SetPosition(p);
  lastDir = u;
}

float CameraController::SwingIntoBend(const Vector3& trackDirection, float dt) {
  const Vector3 look = startRotation * Vector3(0, 0, 1);
  if (turnWithTrack <= 0 || glm::length(Vector3(trackDirection.x, 0, trackDirection.z)) < 1e-3f ||
      glm::length(Vector3(look.x, 0, look.z)) < 1e-3f)
    return turnAngle;
  // Signed degrees from the camera's heading to the track's, the short way round.
  float bend = (std::atan2(trackDirection.x, trackDirection.z) - std::atan2(look.x, look.z)) * engine::math::kRad2Deg;
  bend = std::remainder(bend, 360.0f);
  const float wanted = std::clamp(bend * turnWithTrack, -maxTurnAngle, maxTurnAngle);
  turnAngle += (wanted - turnAngle) * engine::math::Clamp01(dt * 2);  // eased like the creo view
  return turnAngle;
}

void CameraController::SetFollowTarget(engine::SceneObject* _target) {
  target = _target;
  rotDir = transform()->forward();
}

void CameraController::SetFollowCamera(engine::Camera* targetCamera) {
  target = targetCamera ? targetCamera->gameObject() : nullptr;
}

void CameraController::OnGameOver(EventsController::EGameOverReason overReason) {
  StopSmoothing();  // the glide starts from where following left the camera
  if (overReason == EventsController::EGameOverReason::Win) StartRoutine(IEFinishLogic());
}

engine::Routine CameraController::IEFinishLogic() {
  float timer = 0;
  engine::Transform* self = transform();
  const Vector3 startPosition = self->position();
  const Quaternion startRot = self->rotation();
  engine::Ref<engine::SceneObject> pose = FinishPose();
  if (!pose) co_return;  // a level without a finish pose is a content error: the camera stays
  float rolled = 0;
  while (true) {
    timer += engine::Time::deltaTime();
    float k = engine::math::Clamp01(timer);
    engine::SceneObject* p = pose.Get();
    if (!p) co_return;
    // Read every frame: a moving pose is followed, and the pose rolls on with a long snake.
    rolled = std::max(rolled, FinishRoll(p->transform()));
    const Vector3 at = p->transform().position() + FinishForward() * rolled;
    self->SetPosition(startPosition + (at - startPosition) * k);
    self->SetRotation(Nlerp(startRot, p->transform().rotation(), k));
    co_await engine::EndOfFrame();
  }
}

SERPENT_REGISTER(CameraController) {
  type.Field("target", &CameraController::target);
  type.Field("cameraAddDistance", &CameraController::cameraAddDistance);
  type.Field("startFrontDistance", &CameraController::startFrontDistance);
  type.Field("speedMultiply", &CameraController::speedMultiply);
  type.Field("addDistanceByArmySize", &CameraController::addDistanceByArmySize);
  type.Field("sideOffset", &CameraController::sideOffset);
  type.Field("autoSideOffset", &CameraController::autoSideOffset);
  type.Field("creoView", &CameraController::creoView);
  type.Field("maxCamDist", &CameraController::maxCamDist);
  type.Field("turnWithTrack", &CameraController::turnWithTrack);
  type.Field("maxTurnAngle", &CameraController::maxTurnAngle);
  type.Method("ToggleCreoView", &CameraController::ToggleCreoView);
}
