// Turns the touching pairs Bullet found in a step into enter / stay / exit callbacks per
// collider pair, delivered to the behaviours on both colliders' objects (and on their bodies'
// objects). Pairs are read after the step into our own list, so callbacks may add or remove
// anything. Internal to engine/physics.
//
// Every step touches the same few hundred pairs: their lists, contact point lists and the
// collision handed to the callbacks are kept and refilled, so a step allocates nothing once the
// pairs are known.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"

class btDispatcher;

namespace engine {

class Behaviour;
class BulletWorld;
struct ColliderRecord;

class ContactTracker {
 public:
  // Surfaces closer than this count as touching, metres.
  static constexpr float kContactOffset = 0.01f;

  // Reads this step's pairs from the manifolds and works out what began, went on and ended.
  void Collect(BulletWorld& world, btDispatcher& dispatcher);
  // Delivers what Collect found: trigger callbacks first, then contact callbacks.
  void Dispatch();
  // The collider leaves the world: its pairs end, reported with the next dispatch.
  void Forget(uint32_t colliderId);
  void Clear();

 private:
  enum class Phase { Enter, Stay, Exit };
  struct Pair {
    uint64_t key = 0;
    bool trigger = false;
    Ref<Collider> a, b;
    Ref<RigidBody> bodyA, bodyB;
    Vector3 relativeVelocity{0, 0, 0};  // b's velocity at the contact minus a's
    std::vector<ContactPoint> contacts;  // seen from a: normals point from b towards a
  };
  struct Event {
    Phase phase;
    size_t pair;  // index into delivered_
  };

  using Index = std::vector<std::pair<uint64_t, size_t>>;  // key, position in its list

  void Deliver(const Pair& p, Phase phase);
  void DeliverSide(Collider* self, RigidBody* selfBody, Collider* other, RigidBody* otherBody, const Pair& p, bool flip,
                   Phase phase);
  // Where the pair of this key sits in the sorted index, or null.
  static const size_t* Find(const Index& index, uint64_t key);
  std::vector<ContactPoint> SpareContacts();
  void Recycle(std::vector<Pair>& pairs);

  std::vector<Pair> previous_, current_;
  Index previousIndex_, currentIndex_;  // sorted by key once a step is collected
  std::vector<Pair> pendingExits_;
  std::vector<Pair> delivered_, dispatched_;
  std::vector<Event> events_, dispatchedEvents_;
  std::vector<std::vector<ContactPoint>> spare_;
  std::vector<Behaviour*> behaviours_;
  Collision collision_;
  bool dispatching_ = false;
};

}  // namespace engine
