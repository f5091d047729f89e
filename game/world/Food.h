// A food item: bobs in place until the snake's head comes within `distToFly`, then flies
// straight at the head at 7 m/s with its trail on, re-aiming every physics step. The snake's
// head picks it up on the trigger contact (SnakeController calls PickUp, then grows the body).
// The level layout lays the items along the main spline from the template "Food".
//
// The object also carries a rigid body (moved by position, gravity off), a trigger collider and
// a trail renderer. Positions are world space, metres.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class ObjectTemplate;
class RigidBody;
class TrailRenderer;
class Transform;
}  // namespace engine

class Food : public engine::Behaviour {
 public:
  // Effects made at the item's position when it is picked up.
  std::vector<std::shared_ptr<engine::ObjectTemplate>> pickUpParticles;
  float pingPongSpeed = 0;  // bob phase units per second
  float height = 0;         // m above startPos at the top of the bob
  engine::Ref<engine::TrailRenderer> trail;
  float distToFly = 3;  // m from the head at which the flight starts
  engine::Vector3 startPos{0, 0, 0};
  float t = 0;  // bob phase
  bool flyToSnake = false;
  float distance = 0;  // m to the head at the last check
  engine::Ref<engine::RigidBody> body;

  // Flight speed towards the head, m/s.
  static constexpr float kFlySpeed = 7;

  void PingPongMove();
  void CheckDistanceToSnake();
  void FlyToSnakeHead();
  void PickUp();

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  // The snake's head segment (SnakeBuilder.get's m_headFragment); null while there is no snake.
  virtual engine::Transform* SnakeHead() const;
};
