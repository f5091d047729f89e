/*
 * Moves a food item in two phases divided by flyToSnake. Update bobs the item and measures the
 * distance to the head; once that is short enough the flag is set, and FixedUpdate takes over,
 * moving the rigid body. Each mover tests the flag first, so the two do not compete for the
 * position.
 */
#include "game/world/Food.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/TrailRenderer.h"
#include "game/core/EventsController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"

using engine::Vector3;

namespace {
// Triangle wave of period 2: 0 → 1 while v goes 0 → 1, back to 0 at 2.
float PingPong(float v) {
  // fmod keeps the sign of its input, so negatives are shifted up: -0.5 becomes 1.5 and gives 0.5,
  // just as 1.5 does.
  float m = std::fmod(v, 2.0f);
  if (m < 0) m += 2.0f;
  return m <= 1.0f ? m : 2.0f - m;
}
}  // namespace

void Food::Awake() {
  // The bob sets the position outright from this point, so moving the item later does not last
  // while it bobs.
  startPos = transform()->position();
  trail = GetComponent<engine::TrailRenderer>();
  if (trail) trail->SetEnabled(false);
  body = GetComponent<engine::RigidBody>();
  if (body) body->SetUseGravity(false);
}

void Food::Update() {
  PingPongMove();
  CheckDistanceToSnake();
}

void Food::FixedUpdate() { FlyToSnakeHead(); }

// Looked up afresh at each call, so a snake built after the food, or replaced, is still found.
engine::Transform* Food::SnakeHead() const {
  SnakeBuilder* builder = SnakeBuilder::get.Get();
  S_Fragment* head = builder ? builder->m_headFragment.Get() : nullptr;
  return head ? head->transform() : nullptr;
}

void Food::PingPongMove() {
  if (flyToSnake) return;
  t += engine::Time::deltaTime() * pingPongSpeed;
  float p = engine::math::Clamp01(PingPong(t));
  transform()->SetPosition(startPos + Vector3(0, height * p, 0));
}

void Food::CheckDistanceToSnake() {
  if (flyToSnake) return;
  engine::Transform* head = SnakeHead();
  if (!head) return;
  distance = glm::distance(transform()->position(), head->position());
  if (distance <= distToFly) {
    flyToSnake = true;
    if (trail) trail->SetEnabled(true);
  }
}

void Food::FlyToSnakeHead() {
  if (!flyToSnake) return;
  engine::Transform* head = SnakeHead();
  if (!head || !body) return;
  Vector3 position = transform()->position();
  Vector3 toHead = head->position() - position;
  float length = glm::length(toHead);
  // On the head itself there is no direction left to fly in.
  if (length <= engine::math::kEpsilon) return;
  // Dividing by the length gives a unit direction; with a physics step of 0.02 s the item advances
  // 0.14 m.
  body->MovePosition(position + toHead / length * kFlySpeed * engine::Time::fixedDeltaTime());
}

void Food::PickUp() {
  // Read once, so the event and the effects share the same place.
  const Vector3 at = transform()->position();
  HUB_RAISE(OnSnakeAteFood, at);
  const engine::Quaternion identity(1, 0, 0, 0);
  for (const auto& effect : pickUpParticles)
    if (effect) engine::Instantiate(effect, at, identity);
  engine::Destroy(gameObject());
}

SERPENT_REGISTER(Food) {
  type.Field("pickUpParticles", &Food::pickUpParticles);
  type.Field("pingPongSpeed", &Food::pingPongSpeed);
  type.Field("height", &Food::height);
  type.Field("distToFly", &Food::distToFly);
  type.Method("PickUp", &Food::PickUp);
}
