/*
 * Copies each joint's object, world position and world rotation into a record; later movement of
 * the joint does not change it.
 */
#include "game/world/StoredJoints.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

StoredJoints::StoredJoints(engine::Transform* t) {
  if (!t) return;
  joint = t->gameObject();
  position = t->position();
  rotation = t->rotation();
}

std::vector<StoredJoints> StoredJoints::CreateStoredJoints(const std::vector<engine::Transform*>& joints) {
  std::vector<StoredJoints> out;
  if (joints.empty()) {
    engine::Log::Error("StoredJoints: no joints to store");
    return out;
  }
  out.reserve(joints.size());
  for (engine::Transform* t : joints) {
    // A null joint is logged yet still gets a default record, so out[i] keeps matching joints[i].
    if (!t) engine::Log::Error("StoredJoints: a joint in the list is missing; its record stays empty");
    out.emplace_back(t);
  }
  return out;
}
