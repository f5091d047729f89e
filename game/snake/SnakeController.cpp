#include "game/snake/SnakeController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/Resources.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "game/level/LevelPrefab.h"
#include "game/level/LocationController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/track/Spline.h"
#include "game/ui/UIController.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPlayRect.h"
#include "game/world/Food.h"

using engine::Vector3;

engine::Ref<SnakeController> SnakeController::get;

void SnakeController::Awake() {
  get = this;
  spawnedAt_ = engine::Time::timeAsDouble();
  SnakeBuilder = GetComponent<::SnakeBuilder>();
  _hitDelay = hitDelay;
  EventsController::OnTapToPlay.Add(this, &SnakeController::GameStart);
  EventsController::OnGameOver.Add(this, &SnakeController::OnGameOver);
  _moveForce = moveForce;
  moveForce = 0;  // held until the tap
}

void SnakeController::OnDestroy() {
  EventsController::OnTapToPlay.Remove(this, &SnakeController::GameStart);
  EventsController::OnGameOver.Remove(this, &SnakeController::OnGameOver);
}

// A win that did not come from the spline's end (the debug W key) still runs the finish, so the
// reward and win screens come up as after any win.
void SnakeController::OnGameOver(EventsController::EGameOverReason reason) {
  if (reason != EventsController::EGameOverReason::Win || finishLogic || isDead) return;
  if (::SnakeBuilder* builder = SnakeBuilder.Get())
    for (auto& f : builder->snakeFragments)
      if (f && f->body) f->body->SetVelocity(Vector3(0));
  StartRoutine(IEFinishLogic());
}

void SnakeController::Start() {
  FreezeTailBody();
  if (UIPlayRect* rect = UIPlayRect::get.Get()) rect->pressed = false;
  if (::SnakeBuilder* b = SnakeBuilder.Get())
    for (auto& f : b->snakeFragments)
      if (f) f->transform()->SetLocalScale(Vector3(1));
  SetMinMaxWeights();
}

void SnakeController::Update() {
  Scaling();
  if (hitDelay > 0) hitDelay -= engine::Time::deltaTime();
}

void SnakeController::FixedUpdate() {
  RotationAndMoveByCurveSample();
  TakeUpGrowth();
  LimitVelocity();
}

void SnakeController::GameStart() { moveForce = _moveForce; }

float SnakeController::SnakeTime() const { return static_cast<float>(engine::Time::timeAsDouble() - spawnedAt_); }

void SnakeController::FreezeTailBody() {
  ::SnakeBuilder* b = SnakeBuilder.Get();
  S_Fragment* tail = b ? b->tailFragment.Get() : nullptr;
  if (tail && tail->body) tail->body->SetUseGravity(false);
}

void SnakeController::SetMinMaxWeights() {
  Vector3 s = transform()->localScale();
  minWeight = glm::dot(s, s);
  Vector3 m(scaleMutliplyer, scaleMutliplyer, 1);
  maxWeight = glm::dot(m, m);
}

void SnakeController::Scaling() {
  UIPlayRect* rect = UIPlayRect::get.Get();
  if (!rect || isDead) return;
  float s;
  if (rect->pressed) {
    scaleDirrection = 1;
    s = 0.8f;
  } else {
    scaleDirrection = -1;
    s = 1.5f;
  }
  targetScale = Vector3(s);
  if (isLarge != (scaleDirrection == -1) && CoreController::gameState == EGameState::Game) HUB_RAISE(OnSnakeSizeChanged, !isLarge);
  isLarge = scaleDirrection == -1;
  ::SnakeBuilder* b = SnakeBuilder.Get();
  if (!b) return;
  // Segments nearer the head change faster.
  float rate = 1;
  const float dt = engine::Time::deltaTime();
  auto& list = b->snakeFragments;
  for (size_t i = 0; i < list.size();) {
    S_Fragment* f = list[i].Get();
    if (!f) {
      list.erase(list.begin() + static_cast<long>(i));
      continue;
    }
    engine::Transform* t = f->transform();
    Vector3 scale = t->localScale();
    if (glm::distance(scale, targetScale) > 0.1f) {
      t->SetLocalScale(engine::math::Lerp(scale, targetScale, rate * dt * 17));
      rate *= scaleTreshold;
    }
    ++i;
  }
}

void SnakeController::RotationAndMoveByCurveSample() {
  if (CoreController::gameState != EGameState::Game) return;
  Spline* spline = LevelPrefab::get ? LevelPrefab::get->m_spline.Get() : nullptr;
  curSpline = spline;
  if (!spline || spline->curves.empty() || isDead) return;
  splineLenght = spline->Length;
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder) return;

  if (curDistanceInCurv + 1 >= splineLenght) {
    for (auto& f : builder->snakeFragments)
      if (f && f->body) f->body->SetVelocity(Vector3(0));
    if (CoreController::get) CoreController::get->WinGame();
    if (!finishLogic) StartRoutine(IEFinishLogic());
    engine::Log::Info("Spline end - WinGame");  // an ordinary win, not a fault
    return;
  }

  const float dt = engine::Time::fixedDeltaTime();
  S_Fragment* head = builder->m_headFragment.Get();
  engine::RigidBody* headBody = head ? head->body.Get() : nullptr;
  const Vector3 position = transform()->position();
  if (curDistanceInCurv == 0) curDistanceInCurv = spline->GetProjectionWholeDistance(position);
  p1 = spline->GetSampleAtDistance(curDistanceInCurv);
  p2 = spline->GetSampleAtDistance(curDistanceInCurv + 0.62f);

  // The running distance only moves on while the head keeps up with the aim point.
  curDistanceToP1 = glm::distance(position, Vector3(p2.location.x, position.y, p2.location.z));
  if (curDistanceToP1 <= 0.9f && headBody) curDistanceInCurv += glm::length(headBody->velocity()) * 1.1f * dt;

  const engine::Quaternion& aimRotation = p2.Rotation();
  Vector3 right = aimRotation * Vector3(1, 0, 0);
  float w = std::sin(SnakeTime() * 4.5f);
  Vector3 offset = isLarge ? right * w * 0.4f : Vector3(0);
  Vector3 aim = p2.location + Vector3(0, 1, 0) * 0.15f * transform()->localScale().y;
  Vector3 d = aim - position + offset;
  d = glm::length(d) > engine::math::kEpsilon ? glm::normalize(d) : p2.tangent;
  // The spline's own slope, not the aim point's height, sets the climb.
  d.y = (aimRotation * Vector3(0, 0, 1)).y;
  curDirrection = d;

  if (!isGrounded || !headBody) return;
  headBody->MoveRotation(engine::math::Slerp(headBody->rotation(), engine::math::LookRotation(d, Vector3(0, 1, 0)), dt * 15));
  // The push grows with the snake's length.
  const float n = static_cast<float>(builder->snakeFragments.size());
  headBody->AddForce(glm::normalize(d) * moveForce * dt * SpeedBySizeMultiply() * n * 0.4f,
                     engine::ForceMode::VelocityChange);
  CarryPushAlongBody(*headBody);
}

namespace {
// How many segments behind the head the head hauls on its own, and the joints hold together as
// the body swells and thins: as many as the locations let a snake grow to (56). A longer body is
// helped along (TakeUpGrowth, CarryPushAlongBody).
constexpr size_t kHauledByHead = 60;
// Share of the body's lengthening (or shortening) that the rear is carried back (or drawn up)
// by; the joints push out (or pull in) the rest, to both ends, as ever. All of it carried, the
// joints' slow correction of their anchors pulls the head back after it, and a long snake's tail
// runs far back down the road; none of it, a long chain pushed apart from within folds up
// against the road's friction.
constexpr float kGrowthCarried = 0.5f;
}  // namespace

void SnakeController::CarryPushAlongBody(engine::RigidBody& headBody) {
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder || builder->snakeFragments.size() <= kHauledByHead + 1) return;
  const float cap = maxVelocity * SpeedBySizeMultiply();
  const float headSpeed = glm::length(headBody.velocity());
  if (headSpeed <= maxVelocity) return;
  float budget = (headSpeed - cap) * headBody.mass();  // N*s
  auto& list = builder->snakeFragments;
  // Each segment past the hauled ones is brought up to the speed of the one ahead of it, along
  // the way to it, and no faster than the cap.
  float aheadSpeed = cap;
  Vector3 aheadPosition(0);
  bool first = true;
  for (size_t i = kHauledByHead - 1; i < list.size() && budget > 0; ++i) {
    S_Fragment* f = list[i].Get();
    engine::RigidBody* b = f ? f->body.Get() : nullptr;
    if (!b || b->isKinematic()) continue;
    const Vector3 position = b->position();
    Vector3 to = aheadPosition - position;
    aheadPosition = position;
    if (first || glm::length(to) < engine::math::kEpsilon) {
      first = false;
      continue;
    }
    to = glm::normalize(to);
    const float along = glm::dot(b->velocity(), to);
    if (i <= kHauledByHead) {  // the last one the head hauls: the pace of the rest
      aheadSpeed = std::clamp(along, 0.0f, cap);
      continue;
    }
    const float dv = std::min(std::max(0.0f, aheadSpeed - along), budget / b->mass());
    if (dv > 0) b->AddForce(to * dv, engine::ForceMode::VelocityChange);
    budget -= dv * b->mass();
    aheadSpeed = std::min(aheadSpeed, along + dv);
  }
}

void SnakeController::LimitVelocity() {
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder) return;
  for (auto& f : builder->snakeFragments) {
    engine::RigidBody* b = f ? f->body.Get() : nullptr;
    if (!b) continue;
    // The cap holds the segment's own motion; what it was given to make room for the swelling
    // rides on top.
    const Vector3 carried = f->growthVelocity;
    Vector3 v = b->velocity() - carried;
    if (glm::dot(v, v) > maxVelocity * maxVelocity) b->SetVelocity(glm::normalize(v) * maxVelocity * SpeedBySizeMultiply() + carried);
  }
}

void SnakeController::TakeUpGrowth() {
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder) return;
  const bool helped = builder->snakeFragments.size() > kHauledByHead + 1;
  const float dt = engine::Time::fixedDeltaTime();
  // From the head backwards: `ahead` is how fast the chain between the head and this segment's
  // pivot has lengthened since the last step, m/s (below 0 while it shrinks).
  float ahead = 0;
  const engine::HingeJoint* jointAhead = nullptr;
  for (auto& ref : builder->snakeFragments) {
    S_Fragment* f = ref.Get();
    if (!f) continue;
    const float s = f->transform()->localScale().z;
    const float grown = f->growthScale < 0 ? 0 : s - f->growthScale;
    f->growthScale = s;
    // The segment's length in joint anchors: ahead of its pivot to the joint of the segment in
    // front, behind it to its own joint.
    const engine::HingeJoint* own = f->hingedJoint.Get();
    const float front = jointAhead ? std::abs(jointAhead->connectedAnchor().z) : 0;
    const float rear = own ? std::abs(own->anchor().z) : 0;
    jointAhead = own;
    ahead += front * grown / dt;
    const float speed = ahead;
    ahead += rear * grown / dt;
    engine::RigidBody* b = f->body.Get();
    if (!helped || speed == 0 || !b || b->isKinematic()) continue;
    const Vector3 carried = -f->transform()->forward() * speed * kGrowthCarried;
    b->AddForce(carried, engine::ForceMode::VelocityChange);
    f->growthVelocity = carried;
    if (!dropCarry_.IsRunning()) dropCarry_ = StartRoutine(DropCarry());
  }
}

// The carry lasts one step: afterwards each segment goes on with what the step made of its own
// motion.
engine::Routine SnakeController::DropCarry() {
  co_await engine::NextPhysicsStep();
  if (::SnakeBuilder* builder = SnakeBuilder.Get())
    for (auto& ref : builder->snakeFragments) {
      S_Fragment* f = ref.Get();
      if (!f || f->growthVelocity == Vector3(0)) continue;
      if (engine::RigidBody* b = f->body.Get(); b && !b->isKinematic()) b->AddForce(-f->growthVelocity, engine::ForceMode::VelocityChange);
      f->growthVelocity = Vector3(0);
    }
}

void SnakeController::GroundCheck() {
  isGrounded = !engine::Physics::OverlapSphere(transform()->position(), groundCheckRadius, groundMask,
                                               engine::QueryTriggerInteraction::Ignore)
                    .empty();
}

void SnakeController::Kill() {
  if (isDead) return;
  isDead = true;
  if (CoreController::get) CoreController::get->LoseGame();
  engine::Log::Info("Snake Killed");
}

void SnakeController::Impact() {
  if (hitDelay > 0) return;
  hitDelay = _hitDelay;
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder) return;
  builder->StartRoutine(builder->IERemoveBodySegment());
  S_Fragment* head = builder->m_headFragment.Get();
  if (!head || !head->body) return;
  const Vector3 knock = -50.0f * head->transform()->forward();
  head->body->AddForce(knock, engine::ForceMode::Impulse);
  // The body recoils with the head. A blow on the head alone is soaked up through the hinges by
  // the body still driving on behind it, and the snake stays pressed against the wall.
  const Vector3 recoil = knock / head->body->mass();
  for (auto& f : builder->snakeFragments)
    if (f && f.Get() != head && f->body) f->body->AddForce(recoil, engine::ForceMode::VelocityChange);
}

void SnakeController::OnCollisionStay(const engine::Collision& collision) {
  isGrounded = true;
  const bool narrow = collision.gameObject && collision.gameObject->CompareTag("Narrow");
  for (const engine::ContactPoint& contact : collision.contacts) {
    // Steeper than about 37 degrees from flat: a wall or an edge, not the floor.
    float c = glm::dot(Vector3(0, 1, 0), contact.normal);
    if (isLarge && c < 0.8f && narrow) NarrowCollideLogic();
  }
}

void SnakeController::NarrowCollideLogic() {
  if (finishLogic || !isLarge) return;
  if (SnakeTime() <= nextKillTime) return;
  ::SnakeBuilder* builder = SnakeBuilder.Get();
  if (!builder) return;
  HUB_RAISE(OnSnakeScrapedWall, transform()->position());
  builder->StartRoutine(builder->IERemoveBodySegment());
  S_Fragment* head = builder->m_headFragment.Get();
  if (head && head->body) head->body->AddForce(-5.0f * head->transform()->forward(), engine::ForceMode::Impulse);
  nextKillTime = SnakeTime() + 0.3f;
}

namespace {
// The finish run: the speed cap is raised to what would bring the rearmost segment to the last
// node in this time, so that a snake as long as the locations grow it (56 segments, fat at the
// win) crosses in about two seconds, as a short one does at its play speed.
constexpr float kFinishRunSeconds = 3.0f;
// The head hauls the body over the finish: weighted like this, the shrinking body is drawn up to
// the head rather than dragging the head back off the platform.
constexpr float kFinishHeadMassFactor = 25.0f;
// 1/s: how fast the head is drawn back to the platform's centre line.
constexpr float kFinishCentring = 3.0f;
// Per physics step once every segment has crossed: the snake brakes to a halt on the platform
// within a few tenths of a second instead of coasting off its end. Below 1 / 1.3: the speed cap
// lifts a thin segment just over it to 1.3 times the cap, and one step of braking must take any
// speed the cap leaves below the cap itself.
constexpr float kFinishBrakePerStep = 0.7f;
// Game seconds after which the run stops waiting for segments that have not crossed: one that slid
// off the road near the end and hangs there would otherwise hold the win screen back for good.
constexpr float kFinishGiveUpSeconds = 8.0f;

// Metres behind the last node, along the finish's forward axis, of the rearmost segment.
float RearmostBehind(const SnakeBuilder& builder, const Vector3& lastNodePos, const Vector3& forward) {
  float behind = 0;
  for (auto& f : builder.snakeFragments)
    if (f) behind = std::max(behind, glm::dot(forward, lastNodePos - f->transform()->position()));
  return behind;
}

// The settle after the last segment has crossed: every segment slows by kFinishBrakePerStep each
// physics step until the snake has all but stopped.
engine::Routine BrakeToHalt(engine::Ref<SnakeBuilder> snake) {
  for (bool moving = true; moving;) {
    SnakeBuilder* builder = snake.Get();
    if (!builder) co_return;
    moving = false;
    for (auto& f : builder->snakeFragments) {
      engine::RigidBody* body = f ? f->body.Get() : nullptr;
      if (!body) continue;
      body->SetVelocity(body->velocity() * kFinishBrakePerStep);
      moving = moving || glm::length(body->velocity()) > 0.05f;
    }
    co_await engine::NextPhysicsStep();
  }
}
}  // namespace

engine::Routine SnakeController::IEFinishLogic() {
  // The forced-thin run over the finish: every segment that passes the last node of the main
  // spline counts once (reward multiplier, a stronger push, a confetti burst); when all have
  // passed, the snake stops and the win screen pays.
  Spline* spline = LevelPrefab::get ? LevelPrefab::get->m_spline.Get() : nullptr;
  Vector3 lastNodePos(0);
  if (spline && !spline->nodes.empty()) lastNodePos = spline->transform()->TransformPoint(spline->nodes.back()->position);
  if (UIController::get && UIController::get->rewardPanel) UIController::get->rewardPanel->Show();
  finishLogic = true;
  float moveMultiply = 0;
  co_await engine::WaitRealSeconds(0.5f);
  // The head hauls the body over the finish: weighted, it is not dragged back down the track by
  // the shrinking body behind it.
  if (::SnakeBuilder* builder = SnakeBuilder.Get())
    if (S_Fragment* head = builder->m_headFragment.Get(); head && head->body)
      head->body->SetMass(head->body->mass() * kFinishHeadMassFactor);
  auto confetti = engine::Resources::Load<engine::ObjectTemplate>("ConfettiExplosionMix");
  // A long snake runs faster than the play cap, so that its tail crosses in about the same time
  // as a short one's; the cap comes back for the stop.
  const float playMaxVelocity = maxVelocity;
  {
    ::SnakeBuilder* builder = SnakeBuilder.Get();
    engine::SceneObject* finish = LocationController::get ? LocationController::get->createdFinishObj.Get() : nullptr;
    if (builder && finish) {
      float behind = RearmostBehind(*builder, lastNodePos, finish->transform().forward());
      maxVelocity = std::max(maxVelocity, behind / (kFinishRunSeconds * SpeedBySizeMultiply()));
    }
  }
  for (float runTime = 0;; runTime += engine::Time::fixedDeltaTime()) {
    ::SnakeBuilder* builder = SnakeBuilder.Get();
    if (!builder) co_return;
    int left = 0;
    for (auto& f : builder->snakeFragments)
      if (f && !f->enteredFinish) ++left;
    if (left == 0) break;
    if (runTime >= kFinishGiveUpSeconds) {
      engine::Log::Warning("Finish: " + std::to_string(left) + " segments never crossed; the run ends without them");
      break;
    }
    if (UIPlayRect::get) UIPlayRect::get->pressed = true;
    for (auto& ref : builder->snakeFragments) {
      S_Fragment* f = ref.Get();
      if (!f || f->enteredFinish) continue;
      Vector3 forward = f->transform()->forward();
      if (glm::dot(forward, lastNodePos - f->transform()->position()) < 0) {
        HUB_RAISE(OnSnakeFragEnterFinish);
        f->enteredFinish = true;
        moveMultiply += 5;
        Spline* main = LocationController::get ? LocationController::get->mainLevelSpline.Get() : nullptr;
        Vector3 at = lastNodePos;
        if (main && !main->nodes.empty()) at = main->transform()->TransformPoint(main->nodes.back()->position);
        if (confetti) engine::Instantiate(confetti, at + Vector3(0, 1, 0), engine::Quaternion(1, 0, 0, 0));
      }
    }
    S_Fragment* head = builder->m_headFragment.Get();
    engine::SceneObject* finish = LocationController::get ? LocationController::get->createdFinishObj.Get() : nullptr;
    if (head && head->body && finish) {
      const Vector3 forward = finish->transform().forward();
      head->body->AddForce(forward * (moveForce + 40 + moveMultiply) * engine::Time::fixedDeltaTime(),
                           engine::ForceMode::VelocityChange);
      // Held to the platform's centre line: the body trails in from the last bend of the track
      // and would pull the head, and after it the tail, over the platform's side.
      const Vector3 across = glm::cross(Vector3(0, 1, 0), forward);
      if (glm::length(across) > engine::math::kEpsilon) {
        const Vector3 right = glm::normalize(across);
        const float off = glm::dot(right, head->transform()->position() - lastNodePos);
        const float drift = glm::dot(right, head->body->velocity());
        head->body->AddForce(right * (-off * kFinishCentring - drift), engine::ForceMode::VelocityChange);
      }
    }
    co_await engine::NextPhysicsStep();
  }
  maxVelocity = playMaxVelocity;
  StartRoutine(BrakeToHalt(SnakeBuilder));
  co_await engine::WaitRealSeconds(1.0f);
  if (UIController::get && UIController::get->rewardPanel) UIController::get->rewardPanel->Hide();
  if (::SnakeBuilder* builder = SnakeBuilder.Get())
    for (auto& f : builder->snakeFragments)
      if (f && f->body) f->body->SetVelocity(Vector3(0));
  if (UIController::get && UIController::get->winPanel) UIController::get->winPanel->Show();
}

void SnakeController::OnTriggerEnter(engine::Collider* other) {
  // Eating: only the head carries the controller, so only the head eats.
  if (!other) return;
  Food* food = other->GetComponent<Food>();
  if (!food) return;
  food->PickUp();
  if (::SnakeBuilder* b = SnakeBuilder.Get()) b->AddBodySegment();
}

SnakeController::Summary SnakeController::CurrentSummary() {
  Summary s;
  SnakeController* c = get.Get();
  if (!c) return s;
  s.present = true;
  if (::SnakeBuilder* b = c->SnakeBuilder.Get()) s.segments = static_cast<int>(b->snakeFragments.size());
  s.distance = c->curDistanceInCurv;
  s.isLarge = c->isLarge;
  s.isDead = c->isDead;
  s.headPosition = c->transform()->position();
  return s;
}

SERPENT_REGISTER(SnakeController) {
  type.Field("scaleMutliplyer", &SnakeController::scaleMutliplyer);
  type.Field("hitDelay", &SnakeController::hitDelay);
  type.Field("distanceToWayPoint", &SnakeController::distanceToWayPoint);
  type.Field("groundMask", &SnakeController::groundMask);
  type.Field("groundCheckRadius", &SnakeController::groundCheckRadius);
  type.Field("moveForce", &SnakeController::moveForce);
  type.Field("maxVelocity", &SnakeController::maxVelocity);
  type.Field("scaleTreshold", &SnakeController::scaleTreshold);
  type.Method("GameStart", &SnakeController::GameStart);
  type.Method("Kill", &SnakeController::Kill);
  type.Method("Impact", &SnakeController::Impact);
}
