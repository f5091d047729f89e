// Drives the player's snake. Every physics step during play it advances a running distance along
// the level's main spline, turns the head towards an aim point 0.62 m ahead of it and gives the
// head a velocity change; the body follows through its hinge joints. Every frame it makes the
// snake thin (touch area held: scale 0.8, 1.3 times faster) or fat (released: scale 1.5, weaving,
// breaks obstacles, hurt by narrow pieces). It handles the head's contacts and wins the level at
// the end of the spline.
//
// Lives on the head segment's object beside the body builder and the head's S_Fragment. Thin or
// fat changes no mass: other parts of the game test `isLarge`.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/core/EventsController.h"
#include "game/track/CurveSample.h"

namespace engine {
class RigidBody;
}

class SnakeBuilder;
class Spline;

class SnakeController : public engine::Behaviour {
 public:
  static engine::Ref<SnakeController> get;

  engine::Ref<::SnakeBuilder> SnakeBuilder;  // the builder on this object
  float scaleMutliplyer = 0;
  float minWeight = 0;
  float maxWeight = 0;
  engine::Vector3 targetScale{0, 0, 0};
  float hitDelay = 0.5f;  // s: tuning, then the running cool-down of Impact
  float _hitDelay = 0;
  float distanceToWayPoint = 0;
  bool isGrounded = false;
  int groundMask = 0;  // layer bits
  float groundCheckRadius = 0;  // m
  CurveSample p1;
  CurveSample p2;
  engine::Vector3 curDirrection{0, 0, 0};
  float splineLenght = 0;  // m
  float moveForce = 70;
  float maxVelocity = 5;  // m/s
  bool isDead = false;
  float _moveForce = 0;
  bool isLarge = false;
  bool finishLogic = false;
  float curDistanceInCurv = 0;  // m along the main spline; 0: not placed yet
  float curDistanceToP1 = 0;    // m, horizontal, head to p2
  engine::Ref<Spline> curSpline;
  float scaleTreshold = 0.75f;
  int scaleDirrection = 0;
  float nextKillTime = 0;  // s on SnakeTime()

  // Game seconds since this snake was made with its level. The weave and the scrape cool-down run
  // on it, not on the session's game time, so a level plays the same however long the game ran
  // before it (a float of the session's clock also loses precision as it grows).
  float SnakeTime() const;

  // 1 while fat, 1.3 while thin.
  float SpeedBySizeMultiply() const { return isLarge ? 1.0f : 1.3f; }

  void GameStart();
  void OnGameOver(EventsController::EGameOverReason reason);
  void FreezeTailBody();
  void SetMinMaxWeights();
  void Scaling();
  void RotationAndMoveByCurveSample();
  void LimitVelocity();
  // The body lengthens as it swells and shortens as it thins. In a body longer than the head
  // hauls on its own, each segment is carried back (or drawn up) for one step by half the speed
  // at which the chain ahead of it grows (or shrinks), so that the joints need push out only the
  // rest: a long hinged chain pushed apart from within folds up against the road's friction.
  void TakeUpGrowth();
  // A body longer than the head can haul on its own: what of the head's push its speed cap would
  // take back brings each segment past the hauled ones up to the speed of the one ahead of it.
  void CarryPushAlongBody(engine::RigidBody& headBody);
  engine::Routine DropCarry();
  engine::RoutineHandle dropCarry_;
  void GroundCheck();
  void Kill();
  void Impact();
  void NarrowCollideLogic();
  engine::Routine IEFinishLogic();

  // What the run report shows of the snake: the live controller's state, or present = false.
  struct Summary {
    bool present = false;
    int segments = 0;
    float distance = 0;  // curDistanceInCurv, m
    bool isLarge = false;
    bool isDead = false;
    engine::Vector3 headPosition{0, 0, 0};  // world, m
  };
  static Summary CurrentSummary();

  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  double spawnedAt_ = 0;  // game time at Awake
};
