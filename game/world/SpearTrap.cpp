#include "game/world/SpearTrap.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collision.h"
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
  const auto& list = builder->snakeFragments;
  if (std::any_of(list.begin(), list.end(), [&](const engine::Ref<S_Fragment>& f) { return f.Get() == segment; }))
    snake->Kill();
}

SERPENT_REGISTER(SpearTrap) {}
