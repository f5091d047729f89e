/*
 * Keeps a static list that way points join on waking and leave on destruction, and searches it
 * linearly for the nearest unreached one.
 */
#include "game/level/WayPoint.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

std::vector<WayPoint*> WayPoint::allWayPoints;

void WayPoint::Awake() { allWayPoints.push_back(this); }

// The list holds raw pointers, so an entry left behind would dangle in the next search.
void WayPoint::OnDestroy() { allWayPoints.erase(std::remove(allWayPoints.begin(), allWayPoints.end(), this), allWayPoints.end()); }

WayPoint* WayPoint::GetClosestWayPoint(const engine::Transform* from) { return GetClosestWayPoint(from, nullptr); }

WayPoint* WayPoint::GetClosestWayPoint(const engine::Transform* from, const engine::Transform* under) {
  if (!from) return nullptr;
  const engine::Vector3 p = from->position();
  WayPoint* best = nullptr;
  float bestDistance = 0;
  for (WayPoint* w : allWayPoints) {
    if (w->reached || (under && !w->transform()->IsChildOf(under))) continue;
    float d = glm::distance(w->transform()->position(), p);
    // bestDistance means nothing until best is set, so the first candidate is taken at whatever
    // distance.
    if (!best || d < bestDistance) {
      best = w;
      bestDistance = d;
    }
  }
  return best;
}

SERPENT_REGISTER(WayPoint) { type.Field("reached", &WayPoint::reached); }
