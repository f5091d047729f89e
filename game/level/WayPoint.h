// A point of a route. Every live way point is in allWayPoints, in creation order; the search
// answers the nearest one not yet reached (`reached` is set by the level data, and by the
// walkers that arrive at it).
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Transform;
}

class WayPoint : public engine::Behaviour {
 public:
  static std::vector<WayPoint*> allWayPoints;
  bool reached = false;

  // The unreached point nearest to `from` (the earlier one on a tie); null when there is none.
  static WayPoint* GetClosestWayPoint(const engine::Transform* from);
  // The same among the points below `under` only (every point when `under` is null), so that
  // routes of their own, one a walker, share no reached marks.
  static WayPoint* GetClosestWayPoint(const engine::Transform* from, const engine::Transform* under);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
