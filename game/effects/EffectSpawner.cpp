/*
 * Places a template at the object's world position plus the offset, with an identity rotation, and
 * schedules its removal. Spawn does nothing while no template is set.
 */
#include "game/effects/EffectSpawner.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"

void EffectSpawner::Spawn() {
  if (!effect) return;
  engine::SceneObject* o = engine::Instantiate(effect, transform()->position() + offset, engine::Quaternion(1, 0, 0, 0));
  // A lifetime of zero or less sets no timed removal.
  if (o && lifetime > 0) engine::Destroy(o, lifetime);
}

SERPENT_REGISTER(EffectSpawner) {
  type.Field("effect", &EffectSpawner::effect);
  type.Field("offset", &EffectSpawner::offset);
  type.Field("lifetime", &EffectSpawner::lifetime);
  type.Method("Spawn", &EffectSpawner::Spawn);
}
