/*
 * Seats characters at start, watches for the bed to break and then scatters everything once. Two
 * paths lead to Smash: a contact, which supplies the striker's velocity, and the check on each
 * physics step, which passes zero. Whichever first finds the bed broken wins, since isSmashed bars
 * the other. The list aboard_ links the two ends: Start fills it and Smash empties it.
 */
#include "game/world/PassengerVehicle.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/level/PassengersGenerator.h"
#include "game/world/Destructionobject.h"
#include "game/world/JointsManager.h"
#include "game/world/RagdollCharacter.h"

using engine::Vector3;

void PassengerVehicle::Awake() {
  if (!destructionobject) destructionobject = GetComponent<Destructionobject>();
}

void PassengerVehicle::Start() {
  PassengersGenerator* seats = passengersGenerator.Get();
  if (!seats) {
    engine::Log::Error("PassengerVehicle on '" + name() + "' has no PassengersGenerator to seat its passengers", this);
    return;
  }
  std::vector<std::shared_ptr<engine::ObjectTemplate>> templates;
  for (const auto& t : passengerTemplates)
    if (t) templates.push_back(t);
  // Unset entries were dropped above, so an empty list here means nothing to seat; returning also
  // keeps the modulo below from dividing by zero. Two templates and six passengers alternate:
  // first, second, first and so on.
  if (templates.empty()) return;
  const engine::Quaternion facing = engine::math::LookRotation(seats->transform()->forward());
  for (int i = 0; i < passengersCount; ++i) {
    engine::SceneObject* passenger =
        engine::Instantiate(templates[static_cast<size_t>(i) % templates.size()], seats->transform()->position(), facing);
    if (!passenger) continue;
    seats->AddPassenger(passenger);
    // The hierarchy shows whether AddPassenger took the newcomer. A refused one is removed at
    // once, so it does not stay behind at the generator's position.
    if (!passenger->transform().IsChildOf(seats->transform())) {  // refused: every seat is taken
      engine::DestroyImmediate(passenger);
      break;
    }
    // A passenger without a RagdollCharacter keeps its seat but is not tracked, so Smash does not
    // throw it.
    if (auto* character = passenger->GetComponent<RagdollCharacter>()) aboard_.push_back(character);
  }
}

bool PassengerVehicle::BedBroken() const {
  const Destructionobject* bed = destructionobject.Get();
  return bed && (bed->shatterRoutine.IsRunning() || bed->isDead);
}

// Acts only if the bed is already broken when the contact arrives, so a strike that leaves it
// whole throws nobody. Were FixedUpdate to notice the break first, the passengers would be thrown
// without the strike's velocity.
void PassengerVehicle::OnCollisionEnter(const engine::Collision& collision) {
  engine::SceneObject* other = collision.gameObject;
  if (!other || !other->GetComponent<engine::RigidBody>()) return;
  if (other->transform().root() == transform()->root()) return;  // its own passengers and parts
  lastStrike_ = Destructionobject::StrikeVelocity(collision);
  // The prop and its obstacle have judged this contact already (they come first on the object).
  if (!isSmashed && BedBroken()) Smash(lastStrike_);
}

void PassengerVehicle::FixedUpdate() {
  // Hits and blasts break the bed without a contact of their own.
  if (!isSmashed && BedBroken()) Smash(Vector3(0));
}

// Returns a fresh list without the destroyed ones, so the caller can walk it whatever happens to
// aboard_.
std::vector<RagdollCharacter*> PassengerVehicle::Passengers() const {
  std::vector<RagdollCharacter*> out;
  for (const auto& p : aboard_)
    if (p) out.push_back(p.Get());
  return out;
}

void PassengerVehicle::Smash(const Vector3& strike) {
  if (isSmashed) return;
  // Set before anyone is thrown, so a call arriving during the smash returns at once.
  isSmashed = true;
  // With the default share, a strike at 20 m/s gives 12 m/s; a longer result is cut to the cap
  // with its direction kept.
  Vector3 along = strike * strikeShare;
  if (glm::length(along) > Destructionobject::kMaxBreakSpeed)
    along = glm::normalize(along) * Destructionobject::kMaxBreakSpeed;
  engine::Transform* self = transform();
  const Vector3 centre = self->position();
  const Vector3 side = self->right();
  engine::Log::Info(name() + " smashed: " + std::to_string(Passengers().size()) + " passengers thrown off");
  for (RagdollCharacter* passenger : Passengers()) {
    // Off the vehicle first: a ragdoll of its own in the world, whatever becomes of the cart.
    passenger->transform()->SetParent(nullptr, true);
    // The sign tells the side: 0.4 m to the left gives -0.4 and so -1, while one exactly on the
    // centre line goes right.
    const float out = glm::dot(passenger->transform()->position() - centre, side) < 0 ? -1.0f : 1.0f;
    Vector3 v = along + Vector3(0, ejectSpeed, 0) + side * (out * spreadSpeed * engine::Random::Range(0.5f, 1.5f));
    // Hit multiplies by hitVelocityScale, so dividing first cancels it: at a scale of 0.8, 8 m/s
    // is passed as 10 and comes out as 8. The floor of 0.01 prevents a division by zero.
    passenger->Hit(this, v / std::max(passenger->hitVelocityScale, 0.01f));
    // Has to follow Hit, because Tumble does nothing until the joints are ragdolled. With hardly
    // any horizontal throw the passenger topples outwards instead, which also keeps Tumble from
    // normalising a zero vector.
    Tumble(passenger, glm::length(Vector3(along.x, 0, along.z)) > 0.1f ? Vector3(along.x, 0, along.z) : side * out);
  }
  aboard_.clear();
  for (const auto& ref : looseParts) {
    engine::SceneObject* part = ref.Get();
    if (!part) continue;
    part->transform().SetParent(nullptr, true);
    auto* body = part->GetComponent<engine::RigidBody>();
    if (!body) body = part->AddComponent<engine::RigidBody>();
    // A part that was carried as a kinematic body has to become dynamic to fall and fly.
    body->SetKinematic(false);
    body->SetMass(loosePartsMass);
    if (!part->GetComponent<engine::MeshCollider>()) part->AddComponent<engine::MeshCollider>()->SetConvex(true);
    // With 12 m/s along the strike and the default ejectSpeed, a part gets 4.8 to 12 m/s along it
    // and 2.5 m/s upwards.
    body->SetVelocity(along * engine::Random::Range(0.4f, 1.0f) + Vector3(0, ejectSpeed * 0.5f, 0));
    body->SetAngularVelocity(Vector3(engine::Random::Range(-6.0f, 6.0f), engine::Random::Range(-6.0f, 6.0f),
                                     engine::Random::Range(-6.0f, 6.0f)));
    engine::Destroy(part, loosePartsLifetime);
  }
}

// The first joint stands for the hips, and `towards` must not be zero, as it is normalised.
void PassengerVehicle::Tumble(RagdollCharacter* passenger, const Vector3& towards) const {
  JointsManager* joints = passenger->jointsManager.Get();
  if (!joints || !joints->isRagdoll() || joints->RBJoints.empty() || !joints->RBJoints.front()) return;
  // The body above the hips goes faster than the legs below them: it topples head first
  // instead of flying off standing.
  const Vector3 dir = glm::normalize(towards);
  const float hips = joints->RBJoints.front()->position().y;
  // At a tumbleSpeed of 4, a part 0.5 m above the hips gains 2 m/s forwards and one 0.5 m below
  // gains 2 m/s backwards, whatever its mass.
  for (const auto& part : joints->RBJoints)
    if (part) part->AddForce(dir * (tumbleSpeed * (part->position().y - hips)), engine::ForceMode::VelocityChange);
}

SERPENT_REGISTER(PassengerVehicle) {
  type.Field("passengersGenerator", &PassengerVehicle::passengersGenerator);
  type.Field("destructionobject", &PassengerVehicle::destructionobject);
  type.Field("passengerTemplates", &PassengerVehicle::passengerTemplates);
  type.Field("passengersCount", &PassengerVehicle::passengersCount);
  type.Field("strikeShare", &PassengerVehicle::strikeShare);
  type.Field("ejectSpeed", &PassengerVehicle::ejectSpeed);
  type.Field("spreadSpeed", &PassengerVehicle::spreadSpeed);
  type.Field("tumbleSpeed", &PassengerVehicle::tumbleSpeed);
  type.Field("looseParts", &PassengerVehicle::looseParts);
  type.Field("loosePartsMass", &PassengerVehicle::loosePartsMass);
  type.Field("loosePartsLifetime", &PassengerVehicle::loosePartsLifetime);
}
