/*
 * Gives each coin its own random delay on waking; the delay is not registered as a data field.
 */
#include "game/world/Coin.h"

#include "engine/core/Random.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

void Coin::Awake() { delayToFly = engine::Random::Range(0.2f, 0.6f); }

SERPENT_REGISTER(Coin) {
  type.Field("m_body", &Coin::m_body);
  type.Field("m_collider", &Coin::m_collider);
}
