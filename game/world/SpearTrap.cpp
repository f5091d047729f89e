/*
 * A collision counts only when the touched object carries both an S_Fragment and a SnakeController
 * and the snake's builder still contains that fragment; anything else is ignored.
 */
#include "game/world/SpearTrap.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "game/core/EventsController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"

void SpearTrap::OnCollisionEnter(const engine::Collision& collision) {
  engine::SceneObject* obj = collision.gameObject;
  if (!obj) return;
  auto* segment = obj->GetComponent<S_Fragment>();
  auto* snake = obj->GetComponent<SnakeController>();
  if (!segment || !snake) return;
  SnakeBuilder* builder = snake->SnakeBuilder.Get();
  if (!builder) return;
  // Raised before Kill and only while isDead is false, so contact with a snake already dead raises
  // no second event.
  if (builder->Contains(segment) && !snake->isDead) HUB_RAISE(OnSpearTrapHit, obj->transform().position());
  if (builder->Contains(segment)) snake->Kill();
}

SERPENT_REGISTER(SpearTrap) {}
