// A joint's world pose at one moment, for putting a character back the way it was.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"

class StoredJoints {
 public:
  explicit StoredJoints(engine::Transform* joint);

  engine::Ref<engine::SceneObject> joint;
  engine::Vector3 position{0, 0, 0};     // world
  engine::Quaternion rotation{1, 0, 0, 0};  // world

  // One record per joint, in list order; an empty list (or a missing joint) is an error.
  static std::vector<StoredJoints> CreateStoredJoints(const std::vector<engine::Transform*>& joints);
};
