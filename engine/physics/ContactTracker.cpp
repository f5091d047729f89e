/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. Collect groups a step's
 * contact points into one pair per two colliders, compares them with the previous step's pairs and
 * queues events; Dispatch then sends them. It has to run before the next Collect, which throws
 * away whatever is still queued. Forget sets aside the pairs of a collider, and their exits are
 * queued by the next Collect. Contact buffers go round through spare_ to save allocations.
 */
#include "engine/physics/ContactTracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletWorld.h"

namespace engine {

namespace {

uint64_t Key(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// The slot holds two 32-bit ids packed in a pointer's bits, not an address: 0x0000000500000009
// gives a = 5 and b = 9. This needs 64-bit pointers.
void UnpackIds(void* p, uint32_t& a, uint32_t& b) {
  auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  a = static_cast<uint32_t>(v >> 32);
  b = static_cast<uint32_t>(v & 0xffffffffu);
}

// Expects phase 0, 1, 2 for enter, stay, exit; the Phase values must keep that order.
const char* CallbackName(bool trigger, int phase) {
  static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                    {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
  return names[trigger ? 1 : 0][phase];
}

}  // namespace

// Unsent exits are dropped too, so contacts that exist now end without an exit callback. Events
// already taken by a running Dispatch are not touched.
void ContactTracker::Clear() {
  previous_.clear();
  current_.clear();
  previousIndex_.clear();
  currentIndex_.clear();
  pendingExits_.clear();
  delivered_.clear();
  events_.clear();
}

// Binary search, so the index must be sorted by key. The result points into the index and holds
// until that changes.
const size_t* ContactTracker::Find(const Index& index, uint64_t key) {
  auto it = std::lower_bound(index.begin(), index.end(), key, [](const auto& e, uint64_t k) { return e.first < k; });
  return it != index.end() && it->first == key ? &it->second : nullptr;
}

std::vector<ContactPoint> ContactTracker::SpareContacts() {
  if (spare_.empty()) return {};
  std::vector<ContactPoint> v = std::move(spare_.back());
  spare_.pop_back();
  return v;
}

// Saves the contact buffers, emptied but with their capacity, before the pairs are cleared;
// SpareContacts hands them out again.
void ContactTracker::Recycle(std::vector<Pair>& pairs) {
  for (Pair& p : pairs)
    if (p.contacts.capacity()) {
      p.contacts.clear();
      spare_.push_back(std::move(p.contacts));
    }
  pairs.clear();
}

// The first half fills current_ from the manifolds, the second compares it with previous_ and
// queues the events. current_ starts out with the pairs of an older step, left there by the swap
// at the end.
void ContactTracker::Collect(BulletWorld& world, btDispatcher& dispatcher) {
  Recycle(current_);
  currentIndex_.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    // Bullet keeps a manifold while two objects are merely near each other, so having one does not
    // mean touching.
    if (points == 0) continue;
    auto* e0 = static_cast<const ObjectEntry*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<const ObjectEntry*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    // The points of a manifold nearly always belong to one pair: look it up once.
    uint64_t lastKey = 0;
    size_t lastIndex = 0;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      // A positive distance is a gap; points further apart than the offset do not count as
      // contact.
      if (p.getDistance() > kContactOffset) continue;
      uint32_t id0 = 0, id1 = 0;
      // Ids stored with the point name the colliders directly. An id of 0 means none, and the
      // collider is then found from the part and index that Bullet reports.
      if (p.m_userPersistentData) UnpackIds(p.m_userPersistentData, id0, id1);
      ColliderRecord* r0 = id0 ? world.ColliderById(id0) : world.ColliderOf(*e0, p.m_partId0, p.m_index0);
      ColliderRecord* r1 = id1 ? world.ColliderById(id1) : world.ColliderOf(*e1, p.m_partId1, p.m_index1);
      if (!r0 || !r1 || !r0->collider || !r1->collider || r0 == r1) continue;
      if (!world.PairAllowed(r0, r1)) continue;
      // The lower id goes first, so a pair has the same key whichever way round Bullet lists it:
      // ids 9 and 5 swap and give 5 in the high half, 9 in the low.
      bool swap = r0->id > r1->id;
      ColliderRecord* ra = swap ? r1 : r0;
      ColliderRecord* rb = swap ? r0 : r1;
      uint64_t key = Key(ra->id, rb->id);
      btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      if (key != lastKey) {
        // A linear search, because currentIndex_ is not sorted until all manifolds are read and
        // Find would not work yet. The same pair can turn up again in another manifold.
        auto it = std::find_if(currentIndex_.begin(), currentIndex_.end(), [key](const auto& e) { return e.first == key; });
        if (it != currentIndex_.end()) {
          lastIndex = it->second;
        } else {
          lastIndex = current_.size();
          currentIndex_.emplace_back(key, lastIndex);
          Pair& pair = current_.emplace_back();
          pair.key = key;
          pair.trigger = ra->trigger || rb->trigger;
          pair.a = ra->collider;
          pair.b = rb->collider;
          pair.bodyA = ra->body ? ra->body->body : nullptr;
          pair.bodyB = rb->body ? rb->body->body : nullptr;
          // Seen from a: b's velocity minus a's, taken at the first point found for the pair.
          // DeliverSide turns it round for b.
          pair.relativeVelocity = world.VelocityBeforeStep(rb->body, mid) - world.VelocityBeforeStep(ra->body, mid);
          pair.contacts = SpareContacts();
        }
        lastKey = key;
      }
      Pair& pair = current_[lastIndex];
      // Trigger callbacks get just the other collider, so points are not gathered.
      if (pair.trigger) continue;
      ContactPoint cp;
      cp.point = FromBt(mid);
      // The manifold's normal points from its second body to its first.
      btVector3 n = p.m_normalWorldOnB;
      // Stored as a sees it, from b towards a. If a is Bullet's first body the normal already
      // points that way; after a swap it has to be turned.
      cp.normal = FromBt(swap ? -n : n);
      cp.separation = p.getDistance();
      pair.contacts.push_back(cp);
    }
  }
  std::sort(currentIndex_.begin(), currentIndex_.end());

  events_.clear();
  Recycle(delivered_);
  auto deliver = [&](Pair&& p, Phase phase) {
    delivered_.push_back(std::move(p));
    // Events refer to pairs by index, since delivered_ may move its elements as it grows.
    events_.push_back({phase, delivered_.size() - 1});
  };
  for (Pair& p : current_) {
    const size_t* prev = Find(previousIndex_, p.key);
    bool had = prev != nullptr;
    // The pair moved out below keeps its integer key, which is also in currentIndex_, so the loop
    // over previous_ does not send a second exit for it.
    if (had && previous_[*prev].trigger != p.trigger) {
      // The pair changed kind (a collider became a trigger): end one, begin the other.
      Pair old = std::move(previous_[*prev]);
      old.contacts.clear();
      deliver(std::move(old), Phase::Exit);
      had = false;
    }
    // The delivered copy takes the contact points; the pair stays behind for the next step's
    // comparison, which needs only its key and kind.
    Pair copy;
    copy.key = p.key;
    copy.trigger = p.trigger;
    copy.a = p.a;
    copy.b = p.b;
    copy.bodyA = p.bodyA;
    copy.bodyB = p.bodyB;
    copy.relativeVelocity = p.relativeVelocity;
    copy.contacts.swap(p.contacts);
    deliver(std::move(copy), had ? Phase::Stay : Phase::Enter);
  }
  for (Pair& p : previous_) {
    if (Find(currentIndex_, p.key)) continue;
    p.contacts.clear();
    deliver(std::move(p), Phase::Exit);
  }
  // Forget took these out of previous_, so the loop above cannot have ended them already.
  for (Pair& p : pendingExits_) deliver(std::move(p), Phase::Exit);
  pendingExits_.clear();
  // List and index are swapped together, because the index holds positions in its own list.
  previous_.swap(current_);
  previousIndex_.swap(currentIndex_);
}

// Ends every contact of one collider without waiting for Bullet to report it gone; the exits wait
// in pendingExits_.
void ContactTracker::Forget(uint32_t colliderId) {
  bool removed = false;
  for (size_t i = 0; i < previous_.size();) {
    uint32_t a = static_cast<uint32_t>(previous_[i].key >> 32), b = static_cast<uint32_t>(previous_[i].key);
    if (a == colliderId || b == colliderId) {
      Pair p = std::move(previous_[i]);
      p.contacts.clear();
      pendingExits_.push_back(std::move(p));
      // The next pair slides into slot i, so i does not advance here.
      previous_.erase(previous_.begin() + static_cast<long>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  if (removed) {
    // Erasing shifted the later pairs, so the stored positions are wrong and the index is built
    // anew.
    previousIndex_.clear();
    for (size_t i = 0; i < previous_.size(); ++i) previousIndex_.emplace_back(previous_[i].key, i);
    std::sort(previousIndex_.begin(), previousIndex_.end());
  }
}

void ContactTracker::Dispatch() {
  // Our own copy of this step's events: callbacks may add and remove colliders meanwhile. The
  // copy's buffers are kept for the next step (a dispatch from inside a callback gets new ones).
  std::vector<Pair> local;
  std::vector<Event> localEvents;
  bool outer = !dispatching_;
  std::vector<Pair>& pairs = outer ? dispatched_ : local;
  std::vector<Event>& events = outer ? dispatchedEvents_ : localEvents;
  // The swap also empties the queue, so a dispatch from inside a callback does not send these
  // events again.
  pairs.swap(delivered_);
  events.swap(events_);
  dispatching_ = true;
  // All trigger events go out first, then all collision events, each in the order Collect queued
  // them.
  for (int pass = 0; pass < 2; ++pass) {
    bool triggers = pass == 0;
    for (const Event& e : events) {
      const Pair& p = pairs[e.pair];
      if (p.trigger == triggers) Deliver(p, e.phase);
    }
  }
  if (outer) dispatching_ = false;
  Recycle(pairs);
  events.clear();
}

void ContactTracker::Deliver(const Pair& p, Phase phase) {
  // A collider destroyed meanwhile gets no callbacks, and its partner no exit for it.
  Collider* a = p.a.Get();
  Collider* b = p.b.Get();
  if (!a || !b) return;
  // Each pair is told twice, once from each side; flip marks the view from b.
  DeliverSide(a, p.bodyA.Get(), b, p.bodyB.Get(), p, false, phase);
  DeliverSide(b, p.bodyB.Get(), a, p.bodyA.Get(), p, true, phase);
}

// Calls the behaviours on the collider's own object and on its body's object. flip means self is
// the pair's b, so the normals and velocity stored for a are reversed.
void ContactTracker::DeliverSide(Collider* self, RigidBody* selfBody, Collider* other, RigidBody* otherBody,
                                 const Pair& p, bool flip, Phase phase) {
  SceneObject* targets[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
  // When the collider sits on the body's own object, its behaviours are called once, not twice.
  if (targets[1] == targets[0]) targets[1] = nullptr;
  bool built = false;
  Collision& collision = collision_;
  int ph = static_cast<int>(phase);
  const char* what = CallbackName(p.trigger, ph);
  for (SceneObject* target : targets) {
    if (!target || !target->IsAlive()) continue;
    // A snapshot (callbacks may add or remove components), kept to be refilled.
    std::vector<Behaviour*>& list = behaviours_;
    list.clear();
    for (auto& comp : target->components())
      if (!comp->IsDestroyRequested())
        if (Behaviour* b = comp->AsBehaviour()) list.push_back(b);
    for (size_t i = 0; i < list.size(); ++i) {
      Behaviour* beh = list[i];
      // Tested just before each call, since an earlier callback may have disabled this behaviour.
      if (!beh->started() || !beh->isActiveAndEnabled()) continue;
      if (p.trigger) {
        beh->Guard(what, [&] {
          if (phase == Phase::Enter) beh->OnTriggerEnter(other);
          else if (phase == Phase::Stay) beh->OnTriggerStay(other);
          else beh->OnTriggerExit(other);
        });
        continue;
      }
      // Filled only when a behaviour is there to receive it, then reused for the others on this
      // side.
      if (!built) {
        built = true;
        collision.thisCollider = self;
        collision.collider = other;
        collision.rigidbody = otherBody;
        collision.gameObject = other->gameObject();
        collision.relativeVelocity = flip ? -p.relativeVelocity : p.relativeVelocity;
        collision.contacts.clear();
        // Works on copies, because the pair's own points are still needed unturned for the other
        // side.
        for (ContactPoint cp : p.contacts) {
          if (flip) cp.normal = -cp.normal;
          cp.thisCollider = self;
          cp.otherCollider = other;
          collision.contacts.push_back(cp);
        }
      }
      beh->Guard(what, [&] {
        if (phase == Phase::Enter) beh->OnCollisionEnter(collision);
        else if (phase == Phase::Stay) beh->OnCollisionStay(collision);
        else beh->OnCollisionExit(collision);
      });
    }
  }
}

}  // namespace engine
