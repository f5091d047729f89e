/*
 * Breaks a prop either into fragments cut from its mesh or into the child pieces it already has.
 * Start cuts the fragments ahead of time and keeps them inactive in m_parts. Collisions, Hit and
 * InstaKill all end in ShatterObject, which picks the way by destroyType. A fracture costs one
 * life and moves the parts nearest the strike from m_parts to downscaleObjects, where Update
 * shrinks and destroys them. The shatterRoutine handle keeps two breaks from overlapping.
 */
#include "game/world/Destructionobject.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"
#include "game/world/HitPoint.h"

using engine::Ref;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Compares by pointer, so a null item would match an emptied reference in the list.
template <class T>
bool Holds(const std::vector<Ref<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [item](const Ref<T>& r) { return r.Get() == item; });
}

// Draws points in the cube until one falls inside the sphere, which keeps the spread even. About
// 52% of draws pass, so it takes two tries on average.
Vector3 InsideUnitSphere() {
  for (;;) {
    Vector3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1) return p;
  }
}

std::string Fixed2(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

void Destructionobject::Awake() {
  Pawn::Awake();
  livesPercent = 100;
  m_shatter = GetComponent<engine::MeshFracture>();
}

void Destructionobject::Start() {
  for (Ref<HitPoint>& point : m_points)
    if (point) point->m_hitableOwner = static_cast<IHitable*>(this);
  livesPercent = 100;
  // The limit is fixed from the starting height, so it does not sink along with a falling prop.
  lostBelowY_ = transform()->position().y - kLostDepth;
  // This cut is made ahead of any strike. Its handle is not kept in shatterRoutine, so it does not
  // make ShatterObject turn a strike away.
  StartRoutine(IEShatter(transform()->position() + Vector3(0, 1, 0), true));
}

void Destructionobject::Hit(engine::Behaviour*, const Vector3& velocity) {
  // The body is frozen before the break. For RigidPieces, BreakRigidPieces frees it again if it
  // has a hull to tumble on.
  if (RigidBody* body = GetComponent<RigidBody>()) body->SetKinematic(true);
  ShatterObject(transform()->position(), velocity);
}

bool Destructionobject::IsDead() { return isDead; }

Vector3 Destructionobject::StrikeVelocity(const engine::Collision& collision) {
  Vector3 own(0);
  if (collision.thisCollider)
    if (RigidBody* body = collision.thisCollider->attachedRigidbody()) own = body->velocity();
  // Adding the prop's own velocity back gives the striker's speed in the world: a prop moving at 2
  // m/s hit from behind at 5 m/s has a relative speed of 3, and 3 + 2 = 5.
  return collision.relativeVelocity + own;
}

void Destructionobject::OnCollisionEnter(const engine::Collision& collision) {
  if (!destroyOnCollide) return;
  SceneObject* other = collision.gameObject;
  if (!other || other->isStatic()) return;
  // Only the first contact decides whether a protected collider was struck.
  if (!collision.contacts.empty() && Holds(preventCollision, collision.contacts[0].thisCollider)) return;
  if (!other->GetComponent<RigidBody>()) {
    engine::Log::Error("Destruction fixed on : " + name());
    return;
  }
  // The prop's own fragments must not break it again as they fall against it.
  if (Holds(downscaleObjects, other) || Holds(m_parts, other)) return;
  // Objects under the same root do not break each other, which keeps neighbouring pieces of one
  // structure from setting each other off.
  if (other->rootObject() == gameObject()->rootObject()) return;
  const Vector3 v = StrikeVelocity(collision);
  const std::string otherName = collision.collider ? collision.collider->name() : other->name();
  // The threshold is tested on the full strike speed, before the 0.6 factor below reduces it.
  if (glm::length(v) < kMinBreakSpeed) {
    engine::Log::Info("<color=green> Skip break by " + otherName + ", velocity to low:" + Fixed2(glm::length(v)) +
                      " </color>");
    return;
  }
  engine::Log::Info(name() + " shattered by: " + otherName);
  const Vector3 point = collision.contacts.empty() ? transform()->position() : collision.contacts[0].point;
  ShatterObject(point, v * 0.6f);
}

void Destructionobject::ShatterObject(const Vector3& point, Vector3 velocity) {
  // A strike during a running fracture is dropped, not queued, and costs no life.
  if (shatterRoutine.IsRunning()) return;
  if (!destruction.clips.empty()) destruction.Play();
  // Only a length above the cap is normalised, so the zero velocity from InstaKill never reaches
  // the division.
  if (glm::length(velocity) > kMaxBreakSpeed) velocity = glm::normalize(velocity) * kMaxBreakSpeed;
  // The fracture routine takes the reversed velocity and negates it again when it pushes the
  // parts, so they still fly along the strike. BreakRigidPieces takes the unreversed one.
  const Vector3 v = -velocity;
  switch (destroyType) {
    case EDestroyType::RigidPieces:
      BreakRigidPieces(velocity);
      break;
    case EDestroyType::Fracture:
      // The whole prop's collider goes first, so the loosened fragments do not start inside a
      // solid shape.
      if (engine::Collider* own = GetComponent<engine::Collider>()) own->SetEnabled(false);
      shatterRoutine = StartRoutine(IEShatter(point, v));
      break;
  }
}

void Destructionobject::BreakRigidPieces(const Vector3& along) {
  // Everything is thrown along the strike, away from the striker.
  std::vector<Ref<SceneObject>> children;
  for (engine::Transform* child : transform()->children()) children.push_back(child->gameObject());
  for (Ref<SceneObject>& child : children) {
    if (!child || child->GetComponent<RigidBody>()) continue;  // a piece that is already loose
    auto* body = child->AddComponent<RigidBody>();
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    // Pieces get 0.3 of the speed and the prop itself gets all of it: a 10 m/s strike arrives as 6
    // m/s if the cap allows, giving pieces 1.8 m/s and the prop 6 m/s.
    body->AddForce(along * 0.3f, engine::ForceMode::VelocityChange);
    // The spin is at most 360 degrees, or about 6.28 radians, per second around a random axis.
    body->SetAngularVelocity(InsideUnitSphere() * engine::Random::value() * 360.0f * kDegToRad);
    // A moving body needs a convex mesh collider.
    child->AddComponent<engine::MeshCollider>()->SetConvex(true);
  }
  if (RigidBody* body = GetComponent<RigidBody>()) {
    if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    // The prop tumbles on a hull of its own mesh, made once however often it is struck. A bare
    // holder (a fence's root, only its pieces have meshes) would have no shape left and fall
    // through the world, so it stays frozen where it stood.
    auto* hull = GetComponent<engine::MeshCollider>();
    const auto* filter = GetComponent<engine::MeshFilter>();
    if (!hull && filter && filter->sharedMesh()) {
      hull = gameObject()->AddComponent<engine::MeshCollider>();
      hull->SetConvex(true);
    }
    if (hull && hull->sharedMesh()) {
      body->SetKinematic(false);
      body->SetVelocity(along);
    } else {
      body->SetKinematic(true);
    }
  }
  // This kind of break never marks the prop dead, so it can be struck again and pieces still
  // without a body are loosened then.
  isDead = false;
}

void Destructionobject::InstaKill() {
  if (isDead) return;
  // An inactive prop is only marked dead: nothing is broken and onDestroy is not raised.
  if (!gameObject()->activeInHierarchy()) {
    isDead = true;
    engine::Log::Info("instakill :" + name());
    return;
  }
  // With no lives left, the fracture's decrement ends below 1 and every remaining part is released
  // at once.
  livesCount = 0;
  ShatterObject(transform()->position(), Vector3(0));
}

engine::Routine Destructionobject::IEShatter(Vector3 point, bool precache) {
  // Set before the cutting and the waits, so a strike that comes meanwhile does not cut the mesh a
  // second time.
  isShattered = true;
  if (engine::MeshFracture* fracture = m_shatter.Get()) {
    fracture->center = point;
    fracture->voronoiSettings.centerBias = 0.3f;
    fracture->Fragment();
    const std::vector<Ref<SceneObject>> made = fracture->fragments();
    for (const Ref<SceneObject>& part : made) {
      if (!part) continue;
      part->SetLayer(kFragmentsLayer);
      part->AddComponent<engine::MeshCollider>()->SetConvex(true);
      m_parts.push_back(part);
      if (precache) part->SetActive(false);
    }
    // The first count is kept as the full amount that livesPercent is measured against.
    if (totalPartsCount == 0) totalPartsCount = static_cast<float>(m_parts.size());
    // The fragments share a parent object, which is moved under the prop so that they follow it.
    if (!made.empty() && made[0])
      if (engine::Transform* container = made[0]->transform().parent()) container->SetParent(transform());
    // At least one life is needed, as the next line divides by it.
    if (livesCount == 0) livesCount = 1;
    // The division drops the remainder: 20 parts over 3 lives gives 6 per life, and the last life
    // takes the 8 still left.
    partsPerLive = static_cast<int>(m_parts.size()) / livesCount;
  } else if (destroyType == EDestroyType::Fracture) {
    engine::Log::Error("Destructionobject '" + name() + "' has no MeshFracture to cut it: it cannot break", gameObject());
  }

  co_await engine::NextFrame();
  Ref<RigidBody> body = GetComponent<RigidBody>();
  if (!body) {
    body = gameObject()->AddComponent<RigidBody>();
    // Frozen from the first step: a whole prop that dropped or pushed for a frame would strike
    // what it stands against (a barrel beside it would go off).
    body->SetKinematic(true);
    co_await engine::NextFrame();
  }
  if (body) body->SetKinematic(true);
}

// Spends one life. It cuts the mesh first if that has not happened, releases the nearest parts,
// optionally drops those above them, and then reports the result through onDestroy or onShatter.
engine::Routine Destructionobject::IEShatter(Vector3 point, Vector3 velocity) {
  Ref<engine::MeshRenderer> look = GetComponent<engine::MeshRenderer>();
  if (!isShattered) {
    isShattered = true;
    co_await IEShatter(point, false);
  }
  co_await engine::NextPhysicsStep();
  co_await engine::NextPhysicsStep();

  livesCount -= 1;
  // Emptied references must go before the sort, because distance2 reads each part's transform
  // without a test.
  std::erase_if(m_parts, [](const Ref<SceneObject>& p) { return !p; });
  auto distance2 = [&](const Ref<SceneObject>& p) {
    Vector3 d = p->transform().position() - point;
    return glm::dot(d, d);
  };
  // Squared distances give the same order without a root, and the stable sort keeps equally
  // distant parts in their present order.
  std::stable_sort(m_parts.begin(), m_parts.end(),
                   [&](const Ref<SceneObject>& a, const Ref<SceneObject>& b) { return distance2(a) < distance2(b); });
  // On the last life the share becomes everything left, including the remainder of the earlier
  // division.
  if (livesCount < 1) partsPerLive = static_cast<int>(m_parts.size());

  std::vector<Ref<SceneObject>> removed;
  // More parts asked for than are left (removeHigherParts dropped some): take what is left.
  for (int i = 0; i < partsPerLive && !m_parts.empty(); ++i) {
    Ref<SceneObject> part = m_parts.front();
    m_parts.erase(m_parts.begin());
    if (!part) continue;
    RigidBody* body = part->GetComponent<RigidBody>();
    if (!body) body = part->AddComponent<RigidBody>();
    part->SetActive(true);
    body->SetKinematic(false);
    part->transform().SetLocalScale(part->transform().localScale() * 0.96f);
    body->SetMass(partsMass);
    if (unparentParts) part->transform().SetParent(nullptr);
    // The explosion uses only the speed and spreads from the strike point. The plain push keeps
    // the strike's direction, with a random strength between none and full for each part.
    if (explosionFoce)
      body->AddExplosionForce(glm::length(velocity), point, 10, 0.3f, engine::ForceMode::VelocityChange);
    else
      body->AddForce(-(velocity * engine::Random::value()), fMode);
    if (debugMaterial)
      if (auto* r = part->GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(debugMaterial);
    removed.push_back(part);
    // From here Update owns the part's end: it shrinks it and destroys it.
    downscaleObjects.push_back(part);
  }

  if (look) {
    look->SetEnabled(false);
    m_startMat = look->sharedMaterial();
  }
  co_await engine::NextFrame();

  std::vector<Ref<SceneObject>> fallen;
  // Parts resting above a released one lose their support and go too. With a released part at (0,
  // 1, 0), one at (0.1, 2, 0.2) is 0.22 away sideways and falls, while one at (0.3, 2, 0.2) is
  // 0.36 away and stays.
  if (removeHigherParts) {
    for (const Ref<SceneObject>& r : removed) {
      if (!r) continue;
      const Vector3 rp = r->transform().position();
      for (const Ref<SceneObject>& p : m_parts) {
        if (!p || Holds(fallen, p.Get())) continue;
        const Vector3 pp = p->transform().position();
        if (!(pp.y > rp.y)) continue;
        if (unparentParts) p->transform().SetParent(nullptr);
        if (glm::length(engine::Vector2(pp.x - rp.x, pp.z - rp.z)) < 0.3f) {
          if (!p->GetComponent<RigidBody>()) p->AddComponent<RigidBody>();
          p->transform().SetLocalScale(p->transform().localScale() * 0.96f);
          if (debugMaterial)
            if (auto* pr = p->GetComponent<engine::MeshRenderer>()) pr->SetSharedMaterial(debugMaterial);
          downscaleObjects.push_back(p);
          // Falling parts are only noted here, because m_parts is being walked; they are erased
          // from it after the loops.
          fallen.push_back(p);
        }
      }
    }
    co_await engine::NextFrame();
  }

  std::erase_if(m_parts, [&](const Ref<SceneObject>& p) { return !p || Holds(fallen, p.Get()); });
  // No parts left means dead even if lives remain, which can happen when removeHigherParts takes
  // more than one life's share.
  if (m_parts.empty()) {
    livesCount = 0;
    isDead = true;
    onDestroy.Invoke();
  } else if (livesCount < 1) {
    isDead = true;
    onDestroy.Invoke();
  } else {
    onShatter.Invoke();
  }
  // Clearing the handle lets the next strike through. It comes after the events, so their handlers
  // run while it is still set.
  shatterRoutine = engine::RoutineHandle();
  // With 14 of 20 parts left this gives 70. A prop that was never cut has a total of zero and gets
  // 0 instead of a division by zero.
  livesPercent = totalPartsCount > 0 ? static_cast<float>(m_parts.size()) / totalPartsCount * 100.0f : 0.0f;
}

void Destructionobject::RemoveLostPieces() {
  // Loose pieces stay in the scene for good; one that slipped through the track or flew off it
  // would otherwise fall for ever.
  auto lost = [this](SceneObject& o) {
    // Kinematic bodies do not fall, so a frozen prop or piece is never counted as lost.
    RigidBody* body = o.GetComponent<RigidBody>();
    return body && !body->isKinematic() && o.transform().position().y < lostBelowY_;
  };
  // A lost prop takes its children with it, so they need no check of their own.
  if (lost(*gameObject())) {
    engine::Destroy(gameObject());
    return;
  }
  for (engine::Transform* child : transform()->children())
    if (lost(*child->gameObject())) engine::Destroy(child->gameObject());
}

void Destructionobject::Update() {
  if (destroyType == EDestroyType::RigidPieces) RemoveLostPieces();
  // Scale drops by 0.45 per second on each axis, so a part at 0.96 would reach zero in about 2.1
  // s. It is destroyed earlier, once its world scale is down to kDestroyScale.
  const float shrink = engine::Time::deltaTime() * 0.45f;
  for (Ref<SceneObject>& part : downscaleObjects) {
    if (!part) continue;
    part->transform().SetLocalScale(part->transform().localScale() - Vector3(1) * shrink);
    if (glm::length(part->transform().lossyScale()) <= kDestroyScale && !Holds(frameKillItems, part.Get()))
      frameKillItems.push_back(part);
  }
  for (Ref<SceneObject>& part : frameKillItems)
    if (part) engine::Destroy(part.Get());
  // Parts destroyed this frame are matched by pointer as well as by empty reference, so none stays
  // in the list to be shrunk again.
  std::erase_if(downscaleObjects, [&](const Ref<SceneObject>& p) { return !p || Holds(frameKillItems, p.Get()); });
  frameKillItems.clear();
}

SERPENT_REGISTER(Destructionobject) {
  type.Base("Pawn");
  engine::RegisterEnum<Destructionobject::EDestroyType>({{"Fracture", 0}, {"RigidPieces", 1}});
  engine::RegisterEnum<engine::ForceMode>({{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
  type.Field("isDead", &Destructionobject::isDead);
  type.Field("m_points", &Destructionobject::m_points);
  type.Field("livesCount", &Destructionobject::livesCount);
  type.Field("partsMass", &Destructionobject::partsMass);
  type.Field("fMode", &Destructionobject::fMode);
  type.Field("onDestroy", &Destructionobject::onDestroy);
  type.Field("onShatter", &Destructionobject::onShatter);
  type.Field("debugMaterial", &Destructionobject::debugMaterial);
  type.Field("totalPartsCount", &Destructionobject::totalPartsCount);
  type.Field("removeHigherParts", &Destructionobject::removeHigherParts);
  type.Field("destroyType", &Destructionobject::destroyType);
  type.Field("unparentParts", &Destructionobject::unparentParts);
  type.Field("explosionFoce", &Destructionobject::explosionFoce);
  type.Field("preventCollision", &Destructionobject::preventCollision);
  type.Field("destroyOnCollide", &Destructionobject::destroyOnCollide);
  type.Field("immortal", &Destructionobject::immortal);
  type.Field("specialObject", &Destructionobject::specialObject);
  type.Field("destruction", &Destructionobject::destruction);
  type.Field("partsPerLive", &Destructionobject::partsPerLive);
  type.Method("InstaKill", &Destructionobject::InstaKill);
}
