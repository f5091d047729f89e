/*
 * Decides whether a contact breaks the prop, knocks the snake back or is merely logged. Both
 * collision callbacks filter through StrikingSnake and hand over to DestroyBySize, which chooses
 * by isLarge first and by obstacle type second. Trigger contacts and CheckSnakeWeight reach
 * ShatterObject on their own, each taking position and velocity from a snake body because they
 * have no collision to read.
 */
#include "game/world/Obstacle.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/core/EventsController.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeController.h"
#include "game/world/Destructionobject.h"

using engine::Vector3;

namespace {

// The head segment's body of the snake, or null.
engine::RigidBody* HeadBody(SnakeController* snake) {
  SnakeBuilder* builder = snake ? snake->SnakeBuilder.Get() : nullptr;
  S_Fragment* head = builder ? builder->m_headFragment.Get() : nullptr;
  return head ? head->body.Get() : nullptr;
}

void RaiseEnemyKilled() {
  if (!EventsController::OnEnemyKilled.Empty()) HUB_RAISE(OnEnemyKilled);
}

}  // namespace

void Obstacle::Awake() { destructionobject = GetComponent<Destructionobject>(); }

// The static test comes before the body test, so static scenery is turned away without being
// reported as bodiless. The controller has to sit on the touching object itself; no parent is
// searched.
SnakeController* Obstacle::StrikingSnake(const engine::Collision& collision, bool reportBodiless) {
  engine::SceneObject* other = collision.gameObject;
  if (!other || other->isStatic()) return nullptr;
  if (!other->GetComponent<engine::RigidBody>()) {
    if (reportBodiless) engine::Log::Error("Destruction fixed on : " + name());
    return nullptr;
  }
  if (other->rootObject() == gameObject()->rootObject()) return nullptr;
  return other->GetComponent<SnakeController>();
}

void Obstacle::OnCollisionEnter(const engine::Collision& collision) {
  if (SnakeController* snake = StrikingSnake(collision, true)) DestroyBySize(snake, collision);
}

void Obstacle::OnCollisionStay(const engine::Collision& collision) {
  // A head that stays pressed on gets no new contact: without this a snake that swelled while
  // touching a wall, or a thin one driven straight back into it within its hit cool-down, would
  // be pinned there for good.
  SnakeController* snake = StrikingSnake(collision, false);
  if (!snake) return;
  // A fat snake strikes again only while the prop is neither dead nor running its break routine;
  // otherwise every further step of contact would raise another kill.
  if (snake->isLarge) {
    Destructionobject* prop = destructionobject.Get();
    if (prop && !prop->isDead && !prop->shatterRoutine) DestroyBySize(snake, collision);
  } else if (obstacleType == EObstacleType::Wall && snake->hitDelay <= 0) {
    // Reached only by a thin snake at a wall with its hitDelay run out. A bridge is left out, as
    // it would only log again on each step.
    DestroyBySize(snake, collision);
  }
}

void Obstacle::DestroyBySize(SnakeController* snake, const engine::Collision& collision) {
  if (snake->isLarge) {
    RaiseEnemyKilled();
    if (Destructionobject* prop = destructionobject.Get()) {
      // The head as it struck: after the step's contact response it has already stopped.
      const Vector3 point = collision.contacts.empty() ? snake->transform()->position() : collision.contacts[0].point;
      // A strike at 10 m/s passes 9 m/s on to the pieces.
      prop->ShatterObject(point, Destructionobject::StrikeVelocity(collision) * 0.9f);
    }
    return;
  }
  if (obstacleType == EObstacleType::Wall) snake->Impact();
  engine::Log::Info("<color=green> Skip break by " + snake->name() + ", weightByScale to low:" +
                    (snake->isLarge ? "True" : "False") + " </color>");
}

void Obstacle::CheckSnakeWeight() {
  if (obstacleType != EObstacleType::Bridge || isDestroyed) return;
  SnakeController* snake = SnakeController::get.Get();
  if (!snake || !snake->isLarge) return;
  engine::RigidBody* head = HeadBody(snake);
  if (!head) return;
  // Set only once a head body is found, so a call without one leaves the bridge to a later call,
  // and set before the break, so a repeated call returns at the top.
  isDestroyed = true;
  if (Destructionobject* prop = destructionobject.Get()) prop->ShatterObject(head->position(), head->velocity());
}

void Obstacle::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::SceneObject* obj = other->gameObject();
  auto* segment = obj->GetComponent<S_Fragment>();
  auto* snake = obj->GetComponent<SnakeController>();
  if (!segment || !snake) return;
  SnakeBuilder* builder = snake->SnakeBuilder.Get();
  if (!builder || !segment->snake) return;
  // The segment must belong to the very snake whose controller shares its object.
  if (!builder->Contains(segment)) return;
  if (!snake->isLarge) return;
  // Switched off before the prop breaks, so this collider starts no second break and no second
  // kill.
  if (engine::Collider* own = GetComponent<engine::Collider>()) own->SetEnabled(false);
  if (Destructionobject* prop = destructionobject.Get()) {
    Vector3 velocity = segment->body ? segment->body->velocity() : Vector3(0);
    // A head at 10 m/s throws the pieces at 6 to 15 m/s; a segment without a body throws them at
    // zero.
    prop->ShatterObject(segment->transform()->position(), velocity * engine::Random::Range(0.6f, 1.5f));
  }
  RaiseEnemyKilled();
}

SERPENT_REGISTER(Obstacle) {
  // The numbers must stay equal to the values declared in the enum.
  engine::RegisterEnum<Obstacle::EObstacleType>({{"Wall", 0}, {"Bridge", 1}});
  type.Field("destructionobject", &Obstacle::destructionobject);
  type.Field("obstacleType", &Obstacle::obstacleType);
  type.Field("isDestroyed", &Obstacle::isDestroyed);
  type.Method("CheckSnakeWeight", &Obstacle::CheckSnakeWeight);
}
