/*
 * Costs the snake one body segment per entry of its head into the trigger, leaving the outcome to
 * SnakeBuilder.
 */
#include "game/world/DeathObstacle.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"

void DeathObstacle::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::SceneObject* obj = other->gameObject();
  SnakeController* snake = obj->GetComponent<SnakeController>();
  // Only an object with both components counts as the head; a segment without a SnakeController
  // stops here.
  if (!obj->GetComponent<S_Fragment>() || !snake) return;
  if (SnakeBuilder* builder = snake->SnakeBuilder.Get()) builder->RemoveBodySegment();
}

SERPENT_REGISTER(DeathObstacle) { type.Field("particles", &DeathObstacle::particles); }
