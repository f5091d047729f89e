#include "engine/physics/ContactTracker.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletWorld.h"

namespace engine {

namespace {

uint64_t Key(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

void UnpackIds(void* p, uint32_t& a, uint32_t& b) {
  auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  a = static_cast<uint32_t>(v >> 32);
  b = static_cast<uint32_t>(v & 0xffffffffu);
}

const char* CallbackName(bool trigger, int phase) {
  static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                    {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
  return names[trigger ? 1 : 0][phase];
}

}  // namespace

void ContactTracker::Clear() {
  previous_.clear();
  current_.clear();
  previousIndex_.clear();
  currentIndex_.clear();
  pendingExits_.clear();
  delivered_.clear();
  events_.clear();
}

void ContactTracker::Collect(BulletWorld& world, btDispatcher& dispatcher) {
  current_.clear();
  currentIndex_.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    auto* e0 = static_cast<const ObjectEntry*>(m->getBody0()->getUserPointer());
    auto* e1 = static_cast<const ObjectEntry*>(m->getBody1()->getUserPointer());
    if (!e0 || !e1) continue;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > kContactOffset) continue;
      uint32_t id0 = 0, id1 = 0;
      if (p.m_userPersistentData) UnpackIds(p.m_userPersistentData, id0, id1);
      ColliderRecord* r0 = id0 ? world.ColliderById(id0) : world.ColliderOf(*e0, p.m_partId0, p.m_index0);
      ColliderRecord* r1 = id1 ? world.ColliderById(id1) : world.ColliderOf(*e1, p.m_partId1, p.m_index1);
      if (!r0 || !r1 || !r0->collider || !r1->collider || r0 == r1) continue;
      if (!world.PairAllowed(r0, r1)) continue;
      bool swap = r0->id > r1->id;
      ColliderRecord* ra = swap ? r1 : r0;
      ColliderRecord* rb = swap ? r0 : r1;
      uint64_t key = Key(ra->id, rb->id);
      auto [it, added] = currentIndex_.try_emplace(key, current_.size());
      btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      if (added) {
        Pair pair;
        pair.key = key;
        pair.trigger = ra->trigger || rb->trigger;
        pair.a = ra->collider;
        pair.b = rb->collider;
        pair.bodyA = ra->body ? ra->body->body : nullptr;
        pair.bodyB = rb->body ? rb->body->body : nullptr;
        pair.relativeVelocity = world.VelocityBeforeStep(rb->body, mid) - world.VelocityBeforeStep(ra->body, mid);
        current_.push_back(std::move(pair));
      }
      Pair& pair = current_[it->second];
      if (pair.trigger) continue;
      ContactPoint cp;
      cp.point = FromBt(mid);
      // The manifold's normal points from its second body to its first.
      btVector3 n = p.m_normalWorldOnB;
      cp.normal = FromBt(swap ? -n : n);
      cp.separation = p.getDistance();
      pair.contacts.push_back(cp);
    }
  }

  events_.clear();
  delivered_.clear();
  for (Pair& p : current_) {
    auto prev = previousIndex_.find(p.key);
    bool had = prev != previousIndex_.end();
    if (had && previous_[prev->second].trigger != p.trigger) {
      // The pair changed kind (a collider became a trigger): end one, begin the other.
      Pair old = previous_[prev->second];
      old.contacts.clear();
      delivered_.push_back(std::move(old));
      events_.push_back({Phase::Exit, delivered_.size() - 1});
      had = false;
    }
    delivered_.push_back(p);
    events_.push_back({had ? Phase::Stay : Phase::Enter, delivered_.size() - 1});
  }
  for (Pair& p : previous_) {
    if (currentIndex_.count(p.key)) continue;
    p.contacts.clear();
    delivered_.push_back(std::move(p));
    events_.push_back({Phase::Exit, delivered_.size() - 1});
  }
  for (Pair& p : pendingExits_) {
    delivered_.push_back(std::move(p));
    events_.push_back({Phase::Exit, delivered_.size() - 1});
  }
  pendingExits_.clear();
  previous_.swap(current_);
  previousIndex_.swap(currentIndex_);
}

void ContactTracker::Forget(uint32_t colliderId) {
  bool removed = false;
  for (size_t i = 0; i < previous_.size();) {
    uint32_t a = static_cast<uint32_t>(previous_[i].key >> 32), b = static_cast<uint32_t>(previous_[i].key);
    if (a == colliderId || b == colliderId) {
      Pair p = std::move(previous_[i]);
      p.contacts.clear();
      pendingExits_.push_back(std::move(p));
      previous_.erase(previous_.begin() + static_cast<long>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  if (removed) {
    previousIndex_.clear();
    for (size_t i = 0; i < previous_.size(); ++i) previousIndex_[previous_[i].key] = i;
  }
}

void ContactTracker::Dispatch() {
  // Our own copy of this step's events: callbacks may add and remove colliders meanwhile.
  std::vector<Pair> pairs;
  pairs.swap(delivered_);
  std::vector<Event> events;
  events.swap(events_);
  for (int pass = 0; pass < 2; ++pass) {
    bool triggers = pass == 0;
    for (const Event& e : events) {
      const Pair& p = pairs[e.pair];
      if (p.trigger == triggers) Deliver(p, e.phase);
    }
  }
}

void ContactTracker::Deliver(const Pair& p, Phase phase) {
  // A collider destroyed meanwhile gets no callbacks, and its partner no exit for it.
  Collider* a = p.a.Get();
  Collider* b = p.b.Get();
  if (!a || !b) return;
  DeliverSide(a, p.bodyA.Get(), b, p.bodyB.Get(), p, false, phase);
  DeliverSide(b, p.bodyB.Get(), a, p.bodyA.Get(), p, true, phase);
}

void ContactTracker::DeliverSide(Collider* self, RigidBody* selfBody, Collider* other, RigidBody* otherBody,
                                 const Pair& p, bool flip, Phase phase) {
  SceneObject* targets[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  bool built = false;
  Collision collision;
  int ph = static_cast<int>(phase);
  const char* what = CallbackName(p.trigger, ph);
  for (SceneObject* target : targets) {
    if (!target || !target->IsAlive()) continue;
    for (Behaviour* beh : target->GetComponents<Behaviour>()) {
      if (!beh->started() || !beh->isActiveAndEnabled()) continue;
      if (p.trigger) {
        beh->Guard(what, [&] {
          if (phase == Phase::Enter) beh->OnTriggerEnter(other);
          else if (phase == Phase::Stay) beh->OnTriggerStay(other);
          else beh->OnTriggerExit(other);
        });
        continue;
      }
      if (!built) {
        built = true;
        collision.thisCollider = self;
        collision.collider = other;
        collision.rigidbody = otherBody;
        collision.gameObject = other->gameObject();
        collision.relativeVelocity = flip ? -p.relativeVelocity : p.relativeVelocity;
        collision.contacts.reserve(p.contacts.size());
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
