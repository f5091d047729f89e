/*
 * Pushes the snake's head while it stays in the trigger. The enter handler records segments, and
 * the stay handler reads that list only as a switch before narrowing the contact down to the head.
 */
#include "game/world/Fan.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"

void Fan::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  if (auto* segment = other->gameObject()->GetComponent<S_Fragment>()) s_Fragments.push_back(segment);
}

void Fan::OnTriggerStay(engine::Collider* other) {
  if (s_Fragments.empty() || !other) return;
  engine::SceneObject* obj = other->gameObject();
  auto* segment = obj->GetComponent<S_Fragment>();
  auto* snake = obj->GetComponent<SnakeController>();
  // Segment and controller must sit on the same object, so ordinary body segments get no push.
  if (!segment || !snake) return;
  SnakeBuilder* builder = snake->SnakeBuilder.Get();
  if (!builder) return;
  if (!builder->Contains(segment)) return;
  if (snake->isLarge || !segment->body) return;
  // Normalizing the axis leaves fanForce as the whole strength.
  segment->body->AddForce(glm::normalize(transform()->forward()) * fanForce, engine::ForceMode::Force);
}

SERPENT_REGISTER(Fan) {
  type.Field("s_Fragments", &Fan::s_Fragments);
  type.Field("fanForce", &Fan::fanForce);
}
