// What can be hit: props, explosive barrels, anything a hit zone or an explosion reaches.
// Held through Ref<IHitable> (an IHitable is always also an engine Object), so a reference to a
// destroyed target reads as unset.
#pragma once

#include "engine/math/Math.h"

namespace engine {
class Behaviour;
}

class IHitable {
 public:
  virtual ~IHitable() = default;
  // `whoHit` may be null (an explosion); `velocity` is the hit's velocity, world space, m/s.
  virtual void Hit(engine::Behaviour* whoHit, const engine::Vector3& velocity) = 0;
  virtual bool IsDead() = 0;
};
