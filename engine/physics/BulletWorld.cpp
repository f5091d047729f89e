/*
 * Keeps a Bullet dynamics world in step with the scene's colliders, rigid bodies and joints, each
 * held as a record that changes mark as dirty. Step and PrepareQuery run the same passes in the
 * same order: DetectChanges finds what code altered, SyncStructure builds bodies, shapes and
 * constraints, and PushPoses moves the bodies code moved. Step then simulates, WriteBack copies
 * poses to the transforms, and joint breaks and contacts are reported last. The seenVersion of a
 * record tells code's own moves from poses written here. Interpolate shows in-between poses for
 * drawing, which ShowStepPoses has to put back before step state is taken in again.
 */
#include "engine/physics/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Bullet's defaults put slow bodies to sleep (below 0.8 m/s for 2 s); a crawling snake must not.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Share of a joint's error corrected per step; high, so a dragged chain keeps its limits.
constexpr float kJointErp = 0.8f;
// Ray casts without a limit still need an end point.
constexpr float kMaxRayLength = 1e5f;
// Room for rounding when a collider's pose relative to its body is worked out again: metres per
// component for positions, distance of the dot product from 1 for rotations. With no slack,
// rounding alone could trigger a shape rebuild.
constexpr float kRelTolerance = 1e-5f;

// The first id fills the upper 32 bits and the second the lower: ids 3 and 7 give 0x300000007.
// Both fit only where pointers have 64 bits.
void* PackIds(uint32_t a, uint32_t b) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>((static_cast<uint64_t>(a) << 32) | b));
}

// The collider behind a wrapper: compound children and mesh triangles hang below the shape that
// carries the record.
ColliderRecord* RecordOf(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent)
    if (w->getCollisionShape())
      if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<ColliderRecord*>(p);
  return nullptr;
}

// Per-contact materials, the ids of the two colliders (for the contact tracker), and smooth
// sliding across the inner edges of triangle meshes.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int partId1, int index1) {
  ColliderRecord* a = RecordOf(w0);
  ColliderRecord* b = RecordOf(w1);
  if (a && b && a->collider && b->collider) {
    cp.m_combinedFriction = PhysicMaterial::CombineFriction(a->collider->material().get(), b->collider->material().get());
    cp.m_combinedRestitution =
        PhysicMaterial::CombineBounciness(a->collider->material().get(), b->collider->material().get());
    // Ids are stored, not record pointers: an id is not handed out again, and its byId_ slot turns
    // null once the collider is removed.
    cp.m_userPersistentData = PackIds(a->id, b->id);
  }
  // The utility expects the triangle on the manifold's second body, where convex-concave pairs
  // put it.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  return true;
}

// Bullet asks this when two bounds begin to overlap and keeps the pair if told true. A later
// change to an ObjectEntry, the layer matrix or the ignore list is therefore not noticed until
// RefreshFilter makes Bullet ask again.
struct PairFilter : btOverlapFilterCallback {
  explicit PairFilter(const BulletWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* e0 = o0 ? static_cast<const ObjectEntry*>(o0->getUserPointer()) : nullptr;
    auto* e1 = o1 ? static_cast<const ObjectEntry*>(o1->getUserPointer()) : nullptr;
    if (!e0 || !e1) return true;
    return world.EntriesCollide(*e0, *e1);
  }
  const BulletWorld& world;
};

// The result fits one step length only, which is why BodyRecord remembers the dt it was worked out
// for. With drag 2 and dt 0.02, keep is 0.96 and the damping 1 - 0.96^50 = 0.87; Bullet's
// 0.13^0.02 then gives 0.96 again.
float DampingFor(float drag, float dt) {
  // Bullet scales velocity by (1 - damping)^dt per step; we want (1 - drag * dt).
  if (drag <= 0 || dt <= 0) return 0;
  float keep = 1 - drag * dt;
  // Drag of 1 / dt or more (50 at a step of 0.02) stops the body within the step instead of
  // reversing it.
  if (keep <= 0) return 1;
  return std::clamp(1 - std::pow(keep, 1 / dt), 0.0f, 1.0f);
}

// Builds a right-handed frame whose x column is the hinge axis, since the hinge turns about the
// constraint's x. The helper changes when the axis is close to y, where the cross product would
// shrink to nothing: axis (0, 1, 0) takes helper (1, 0, 0) and gets y = (1, 0, 0), z = (0, 0, -1).
// An axis without length counts as x.
btMatrix3x3 AxisBasis(const Vector3& axis) {
  Vector3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1, 0, 0);
  Vector3 helper = std::fabs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  Vector3 z = glm::normalize(glm::cross(x, helper));
  Vector3 y = glm::cross(z, x);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

bool Near(const Vector3& a, const Vector3& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(kRelTolerance))); }
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
bool Near(const Quaternion& a, const Quaternion& b) {
  return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) <= kRelTolerance;
}

// The transform stands where a body's step left it (code changed its scale only, or nothing).
bool NearPose(const Transform& t, const Vector3& pos, const Quaternion& rot) {
  return glm::distance(t.position(), pos) < 1e-5f && std::abs(glm::dot(t.rotation(), rot)) > 1 - 1e-6f;
}

// Counts ancestors: 0 for a root. WriteBack and Interpolate use it to handle parents before their
// children.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Keeps the list sorted by id, so the order of a compound's children follows registration and not
// the order in which colliders happened to be placed.
void InsertById(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  auto it = std::lower_bound(list.begin(), list.end(), r,
                             [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
  list.insert(it, r);
}

void EraseFrom(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

// The offset is turned with the object but not scaled here; the scale went into the shape through
// ColliderShape's Update call.
btTransform StandaloneTransform(const ColliderRecord& r) {
  Transform& t = *r.collider->transform();
  Quaternion rot = t.rotation();
  return ToBt(t.position() + rot * r.shape.offset(), rot);
}

}  // namespace

// The order matters: CreateWorld hands filter_ to the pair cache, and SetJointSolver needs the
// solver CreateWorld makes. The contact callback is a global of Bullet's, shared by every world in
// the process. All layer bits start set, so every layer collides with every other until
// SetLayerCollision says otherwise.
BulletWorld::BulletWorld(Runtime& runtime) : runtime_(runtime) {
  gContactAddedCallback = OnContactAdded;
  filter_ = std::make_unique<PairFilter>(*this);
  CreateWorld();
  layerMatrix_.fill(0xffffffffu);
  byId_.push_back(nullptr);  // id 0 means "none"
  SetJointSolver(JointSolverSettings{});
}

// Each part takes raw pointers to the ones made before it, so the order of creation is fixed.
// Gravity, joint solver settings and the pair filter are applied from members, which lets Renew
// call this and keep them.
void BulletWorld::CreateWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<JointSolver>();
  solver_->Apply(jointSolver_);
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Bounds of sleeping bodies and static colliders are brought up to date when code moves them.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

// Constraints leave first and return last because they refer to bodies. The rigid bodies,
// collision objects and constraints themselves survive; just the world around them is replaced.
void BulletWorld::Renew() {
  // Bullet keeps more than the bodies: the broadphase's trees and pair cache (their order sets
  // the order contacts are solved in), the manifolds with their warm-start impulses, the
  // solver's bodies and the island order. All of it goes with a new world; what is still
  // registered (objects kept alive across scene loads) moves over as it stands.
  for (auto& j : joints_)
    if (j->constraint) world_->removeConstraint(j->constraint.get());
  for (auto& j : characterJoints_)
    if (j->constraint) world_->removeConstraint(j->constraint.get());
  for (auto& c : colliders_)
    if (c->object) world_->removeCollisionObject(c->object.get());
  for (auto& b : bodies_)
    if (b->rb) world_->removeRigidBody(b->rb.get());
  // Copied by value before the world goes: settings such as the iteration count from
  // SetSolverIterations live nowhere else.
  const btContactSolverInfo info = world_->getSolverInfo();
  // Torn down in the reverse order of CreateWorld, so nothing outlives a part it points to.
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  CreateWorld();
  world_->getSolverInfo() = info;
  for (auto& b : bodies_)
    if (b->rb) world_->addRigidBody(b->rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  for (auto& c : colliders_)
    if (c->object) world_->addCollisionObject(c->object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  for (auto& j : joints_) {
    // Forgets the last step's joint impulses, so the first step in the new world starts without a
    // warm start.
    j->impulses.rows = 0;
    if (j->constraint) world_->addConstraint(j->constraint.get(), !j->collideConnected);
  }
  for (auto& j : characterJoints_)
    if (j->constraint) world_->addConstraint(j->constraint.get(), true);
  // The next query must run its passes and refresh all bounds, even if no transform has changed
  // since the last one.
  aabbsDirty_ = true;
  prepared_ = false;
}

// The pass count is copied into each hinge constraint by BuildJoint, so all hinges are marked for
// rebuilding. Character joints use a fixed count of their own and are left alone.
void BulletWorld::SetJointSolver(const JointSolverSettings& s) {
  jointSolver_ = s;
  solver_->Apply(s);
  for (auto& j : joints_) j->dirty = true;
  structureDirty_ = true;
}

// Everything is taken out of the world while the world still exists, constraints before the bodies
// they hold. The records can then be freed without leaving Bullet pointers to them.
BulletWorld::~BulletWorld() {
  for (auto& j : joints_) DropConstraint(j.get());
  for (auto& j : characterJoints_) DropCharacterJoint(j.get());
  for (auto& c : colliders_)
    if (c->object) world_->removeCollisionObject(c->object.get());
  for (auto& b : bodies_)
    if (b->rb) world_->removeRigidBody(b->rb.get());
  joints_.clear();
  colliders_.clear();
  bodies_.clear();
}

Transform& BulletWorld::TransformOf(const BodyRecord& r) const { return *r.body->transform(); }

// ---- registration ----------------------------------------------------------------------------

ColliderRecord* BulletWorld::AddCollider(Collider* c) {
  auto r = std::make_unique<ColliderRecord>();
  // The id is the record's index in byId_, so slots are not reused or shifted. The first collider
  // gets 1, as slot 0 is taken by the constructor.
  r->id = static_cast<uint32_t>(byId_.size());
  r->collider = c;
  r->layer = c->gameObject()->layer();
  r->trigger = c->isTrigger();
  // Bullet objects carry a pointer to the entry, and the entry leads back to the record. The
  // record sits behind a unique_ptr, so its address holds when the vector grows.
  r->entry.collider = r.get();
  ColliderRecord* raw = r.get();
  byId_.push_back(raw);
  // Listed apart because Prepared has to ask each mesh collider whether its shape is stale before
  // every query.
  if (c->kind() == Collider::Kind::Mesh) meshColliders_.push_back(raw);
  colliders_.push_back(std::move(r));
  structureDirty_ = true;
  return raw;
}

// Unplace comes while the record is still whole, since it takes the shape out of the body's
// compound or the object out of the world. The instance id is read before the collider pointer is
// cleared, and ignore pairs naming it go too.
void BulletWorld::RemoveCollider(ColliderRecord* r) {
  tracker_.Forget(r->id);
  Unplace(r);
  int id = r->collider->GetInstanceID();
  for (auto it = ignored_.begin(); it != ignored_.end();)
    it = (it->first == id || it->second == id) ? ignored_.erase(it) : std::next(it);
  byId_[r->id] = nullptr;
  r->collider = nullptr;
  meshColliders_.erase(std::remove(meshColliders_.begin(), meshColliders_.end(), r), meshColliders_.end());
  colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(), [r](auto& p) { return p.get() == r; }));
}

// Marks the record and leaves the work to the next SyncStructure, so ten changes between two steps
// cost one placement.
void BulletWorld::ColliderChanged(ColliderRecord* r) {
  r->needsPlacement = true;
  structureDirty_ = true;
}

BodyRecord* BulletWorld::AddBody(RigidBody* b) {
  auto r = std::make_unique<BodyRecord>();
  r->id = nextBodyId_++;
  r->body = b;
  r->entry.body = r.get();
  BodyRecord* raw = r.get();
  bodies_.push_back(std::move(r));
  // Colliders that are in the world already may now belong to this body; each is placed again, and
  // FindBodyFor decides.
  MarkBodyColliders(raw);
  structureDirty_ = true;
  return raw;
}

void BulletWorld::MarkBodyColliders(BodyRecord* r) {
  Transform* root = r->body->transform();
  for (auto& c : colliders_)
    if (c->collider->transform()->IsChildOf(root)) c->needsPlacement = true;
}

// Constraints have to leave the world before the body they point to. Its hinges are marked dirty,
// so the next structure pass tries to build them again without it.
void BulletWorld::RemoveBody(BodyRecord* r) {
  DropCharacterJointsOf(r);
  for (auto& j : joints_) {
    if (j->a != r && j->b != r) continue;
    DropConstraint(j.get());
    j->dirty = true;
  }
  // A joint whose connected body goes holds on to the world instead.
  for (auto& j : joints_)
    if (j->joint->connectedBody() == r->body) j->lostBody = true;
  if (r->rb) world_->removeRigidBody(r->rb.get());
  // Solids sit inside the body's compound and have no object of their own to remove. Clearing body
  // matters because the record is freed below; the next Place finds them another body further up
  // or makes them static.
  for (ColliderRecord* s : r->solids) {
    s->placed = s->solid = false;
    s->body = nullptr;
    s->needsPlacement = true;
  }
  // Triggers do have objects of their own, so these leave the world here.
  for (ColliderRecord* t : r->triggers) {
    if (t->object) world_->removeCollisionObject(t->object.get());
    t->object.reset();
    t->placed = false;
    t->body = nullptr;
    t->needsPlacement = true;
  }
  structureDirty_ = true;
  bodies_.erase(std::find_if(bodies_.begin(), bodies_.end(), [r](auto& p) { return p.get() == r; }));
}

// The shape is redone along with the settings: the centre of mass is worked out there, and whether
// the body is kinematic decides if a mesh collides as a hull.
void BulletWorld::BodyChanged(BodyRecord* r) {
  r->settingsDirty = true;
  r->shapeDirty = true;
  structureDirty_ = true;
}

JointRecord* BulletWorld::AddJoint(HingeJoint* j) {
  auto r = std::make_unique<JointRecord>();
  r->joint = j;
  JointRecord* raw = r.get();
  joints_.push_back(std::move(r));
  structureDirty_ = true;
  return raw;
}

// The constraint holds pointers to the record's impulses and feedback, so it goes before the
// record is freed.
void BulletWorld::RemoveJoint(JointRecord* r) {
  DropConstraint(r);
  joints_.erase(std::find_if(joints_.begin(), joints_.end(), [r](auto& p) { return p.get() == r; }));
}

void BulletWorld::JointChanged(JointRecord* r) {
  r->dirty = true;
  structureDirty_ = true;
}

// ---- structure ---------------------------------------------------------------------------------

BodyRecord* BulletWorld::FindBodyFor(Collider* c) const {
  // Walks from the collider's own object to the root, so the nearest body wins. Bodies without a
  // record, or registered with another world, are passed over as if absent.
  for (Transform* t = c->transform(); t; t = t->parent()) {
    for (auto& comp : t->gameObject()->components()) {
      auto* rb = dynamic_cast<RigidBody*>(comp.get());
      if (rb && rb->record_ && rb->world_ && &rb->world_->bullet() == this) return rb->record_;
    }
  }
  return nullptr;
}

// Each stage feeds the next: bodies must exist before colliders are placed in them, placing marks
// shapes, shapes give the centre of mass and inertia the settings use, and joint frames are
// measured from that centre.
void BulletWorld::SyncStructure() {
  if (syncing_ || !structureDirty_) return;
  syncing_ = true;
  // Cleared before the work, so a change that comes up during the pass leads to another pass later
  // instead of being lost.
  structureDirty_ = false;
  for (auto& b : bodies_)
    if (!b->rb) CreateBody(b.get());
  for (auto& c : colliders_)
    if (c->needsPlacement) Place(c.get());
  // A kinematic switch can change how mesh colliders are built: settle in a few passes.
  for (int pass = 0; pass < 3; ++pass) {
    bool any = false;
    for (auto& b : bodies_)
      if (b->shapeDirty) {
        RebuildBodyShape(b.get());
        any = true;
      }
    for (auto& b : bodies_)
      if (b->settingsDirty) {
        ApplyBodySettings(b.get());
        any = true;
      }
    if (!any) break;
  }
  for (auto& j : joints_) {
    JointRecord* r = j.get();
    // A hinge without a constraint counts as stale, so one that could not be built is tried again
    // in each structure pass. Centre of mass and scale are compared because both are baked into
    // the constraint frames.
    bool stale = r->dirty || r->builtVersion != r->joint->settingsVersion() || !r->constraint;
    if (!stale && r->a) stale = r->comA != r->a->com || r->scaleA != r->joint->transform()->lossyScale();
    if (!stale && r->b) stale = r->comB != r->b->com || r->scaleB != r->b->body->transform()->lossyScale();
    // A broken hinge stays apart while it waits to be destroyed.
    if (stale && !r->broken) BuildJoint(r);
  }
  SyncCharacterJoints();
  // Replaced shapes can go now that compounds and collision objects point at the new ones.
  for (auto& c : colliders_) c->shape.DropRetired();
  syncing_ = false;
}

// Decides where a collider lives. Solids under a body become part of its compound; triggers, and
// colliders without a body, get a collision object of their own. If neither body nor trigger state
// has changed, the record stays where it is and is only refreshed.
void BulletWorld::Place(ColliderRecord* r) {
  r->needsPlacement = false;
  Collider* c = r->collider;
  Transform& t = *c->transform();
  BodyRecord* want = FindBodyFor(c);
  bool trigger = c->isTrigger();
  r->layer = c->gameObject()->layer();
  if (r->placed && r->body == want && r->trigger == trigger) {
    if (r->solid) {
      Transform& bt = TransformOf(*want);
      bool moved = false;
      // A collider on the body's own object cannot move relative to it, so the comparison is
      // skipped.
      if (&t != &bt) {
        Quaternion binv = glm::inverse(bt.rotation());
        moved = !Near(r->relPos, binv * (t.position() - bt.position())) || !Near(r->relRot, binv * t.rotation());
      }
      // A collider that merely travelled along with its body passes all three tests and costs no
      // rebuild.
      if (moved || r->shape.Stale(*c) || r->shape.scale() != glm::abs(t.lossyScale())) want->shapeDirty = true;
    } else {
      UpdateStandalonePose(r);
    }
    // Without this DetectChanges would find the same change at every step.
    r->seenVersion = t.version();
    return;
  }
  Unplace(r);
  r->body = want;
  r->trigger = trigger;
  r->placed = true;
  r->entry.body = want;
  r->entry.trigger = trigger;
  if (want && !trigger) {
    r->solid = true;
    InsertById(want->solids, r);
    want->shapeDirty = true;
  } else {
    r->solid = false;
    if (want) InsertById(want->triggers, r);
    PlaceStandalone(r);
  }
  r->seenVersion = t.version();
}

void BulletWorld::Unplace(ColliderRecord* r) {
  if (!r->placed) return;
  if (r->solid && r->body) {
    // Taken off the list before the rebuild, so the new compound leaves it out.
    EraseFrom(r->body->solids, r);
    // The compound still points at this collider's shape: rebuild it now.
    if (r->body->rb) RebuildBodyShape(r->body);
    r->body->settingsDirty = true;
    structureDirty_ = true;
  } else {
    if (r->object) world_->removeCollisionObject(r->object.get());
    r->object.reset();
    if (r->body) EraseFrom(r->body->triggers, r);
  }
  r->placed = r->solid = false;
  r->body = nullptr;
  r->entry.body = nullptr;
}

void BulletWorld::PlaceStandalone(ColliderRecord* r) {
  Collider& c = *r->collider;
  r->shape.Update(c, c.transform()->lossyScale(), false, r);
  // The entry holds a bit mask, so layer 3 is stored as 8. Bodies use the same field for the
  // layers of all their solids.
  r->entry.layers = 1u << (r->layer & 31);
  r->entry.dynamic = false;
  // The record counts as placed even without a shape; UpdateStandalonePose comes back here once
  // there is one.
  if (!r->shape.get()) return;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(r->shape.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Of the standalone colliders, those with a body are its triggers. They move with it, so Bullet
  // is told they are kinematic, not static.
  flags |= r->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (r->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  // A plain static collider sleeps, as Bullet puts its own static bodies to sleep: the world's
  // bounds pass then skips it (it is moved only by code, which updates its bounds then), and a
  // sleeping body resting on it costs no collision work. Triggers stay awake to see sleepers.
  if (r->trigger || r->body) o->forceActivationState(DISABLE_DEACTIVATION);
  else o->forceActivationState(ISLAND_SLEEPING);
  // Values for the object as a whole; OnContactAdded sets the combined materials of both colliders
  // on each contact point.
  const PhysicMaterial* m = c.material().get();
  o->setFriction(m ? m->dynamicFriction : 0.6f);
  o->setRestitution(m ? m->bounciness : 0.0f);
  o->setWorldTransform(StandaloneTransform(*r));
  o->setInterpolationWorldTransform(o->getWorldTransform());
  // The entry lies inside the record, so the record must outlive its collision object.
  o->setUserPointer(&r->entry);
  world_->addCollisionObject(o.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  r->object = std::move(o);
  r->shape.DropRetired();
}

void BulletWorld::UpdateStandalonePose(ColliderRecord* r) {
  Collider& c = *r->collider;
  // A changed shape has three outcomes: it is gone and the object goes with it, it is the first
  // one and PlaceStandalone does the whole job, or it takes the old one's place on the existing
  // object.
  if (r->shape.Update(c, c.transform()->lossyScale(), false, r)) {
    if (!r->shape.get()) {
      if (r->object) world_->removeCollisionObject(r->object.get());
      r->object.reset();
    } else if (!r->object) {
      PlaceStandalone(r);
      return;
    } else {
      r->object->setCollisionShape(r->shape.get());
      // The proxy is made anew, so contacts and cached pairs of the old shape do not linger.
      world_->refreshBroadphaseProxy(r->object.get());
    }
    r->shape.DropRetired();
  }
  if (!r->object) return;
  r->object->setWorldTransform(StandaloneTransform(*r));
  // Sleeping static colliders are skipped by the world's own bounds pass, so a moved one has to be
  // updated here or it would be found at its old place.
  if (r->object->getBroadphaseHandle()) world_->updateSingleAabb(r->object.get());
}

// Gives the record a massless body with an empty shape at the object's pose. Mass, shape, gravity
// and damping are left to RebuildBodyShape and ApplyBodySettings, which the two flags at the end
// call for.
void BulletWorld::CreateBody(BodyRecord* r) {
  RigidBody& c = *r->body;
  Transform& t = *c.transform();
  r->empty = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r->empty.get(), btVector3(0, 0, 0));
  r->rb = std::make_unique<btRigidBody>(info);
  r->rb->setUserPointer(&r->entry);
  // Bullet marks a body built with no mass as static; that flag is cleared because the settings
  // pass decides what it really is.
  r->rb->setCollisionFlags((r->rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  r->rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  btTransform w = ToBt(t.position(), t.rotation());
  r->rb->setWorldTransform(w);
  r->rb->setInterpolationWorldTransform(w);
  // The frame starts at the object's origin. RebuildBodyShape shifts it once the real centre of
  // mass is known.
  r->com = Vector3(0);
  r->kinematic = !c.isKinematic_;  // forces the first settings pass to set everything
  r->entry.body = r;
  r->curPos = r->prevPos = t.position();
  r->curRot = r->prevRot = t.rotation();
  world_->addRigidBody(r->rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Velocities kept on the component reach Bullet here.
  r->rb->setLinearVelocity(ToBt(c.velocity_));
  r->rb->setAngularVelocity(ToBt(c.angularVelocity_));
  r->seenVersion = t.version();
  r->shapeDirty = r->settingsDirty = true;
}

// Works in order: bring each collider's shape up to date, find the centre of mass, pick or build
// the body's shape around it, swap it in, then work out the inertia. Bullet puts a body's origin
// at its centre of mass, so children are placed relative to com.
void BulletWorld::RebuildBodyShape(BodyRecord* r) {
  r->shapeDirty = false;
  RigidBody& c = *r->body;
  Transform& bt = *c.transform();
  Vector3 bpos = bt.position();
  Quaternion brot = bt.rotation();
  Quaternion binv = glm::inverse(brot);
  // Bullet's triangle mesh shapes are meant for bodies that the solver does not move, hence the
  // hull for dynamic ones.
  bool dynamic = !c.isKinematic_;
  bool replaced = false;
  for (ColliderRecord* s : r->solids) {
    Collider& col = *s->collider;
    Transform& ct = *col.transform();
    bool asHull = dynamic && col.kind() == Collider::Kind::Mesh && !static_cast<MeshCollider&>(col).convex();
    if (asHull && !s->warnedHull) {
      Log::Warning("MeshCollider on '" + col.name() +
                       "' is a triangle mesh on a moving body; it collides as its convex hull",
                   &col);
      s->warnedHull = true;
    }
    // One renewed shape is enough to rule out reusing the compound, which would still point at the
    // old one.
    replaced |= s->shape.Update(col, ct.lossyScale(), asHull, s);
    // Exact values instead of computed ones: the direct test below compares with ==, and rounding
    // would make it fail.
    if (&ct == &bt) {
      s->relPos = Vector3(0);
      s->relRot = Quaternion(1, 0, 0, 0);
    } else {
      s->relPos = binv * (ct.position() - bpos);
      s->relRot = glm::normalize(binv * ct.rotation());
    }
    s->seenVersion = ct.version();
  }
  // Colliders without a shape are left out. The order must match the compound's children, because
  // ColliderOf uses a child index to look up this list.
  std::vector<ColliderRecord*> kids;
  for (ColliderRecord* s : r->solids)
    if (s->shape.get()) kids.push_back(s);

  Vector3 com(0);
  // A centre set by code is taken as it stands; otherwise it is the volume-weighted mean. Volumes
  // 1 and 3 centred at x = 0 and x = 4 give (0 + 12) / 4 = 3.
  if (c.customCenterOfMass_) {
    com = c.centerOfMass_;
  } else if (!kids.empty()) {
    Vector3 weighted(0), plain(0);
    float volume = 0;
    for (ColliderRecord* s : kids) {
      Vector3 centre = s->relPos + s->relRot * s->shape.centroid();
      weighted += centre * s->shape.volume();
      volume += s->shape.volume();
      plain += centre;
    }
    // Shapes without volume, such as flat ones, would divide by zero, so their centres count
    // equally.
    com = volume > 0 ? weighted / volume : plain / static_cast<float>(kids.size());
  }

  // A single shape that sits exactly on the body's frame can be used as it is, which spares a
  // compound around it.
  bool direct = kids.size() == 1 && kids[0]->relPos == Vector3(0) && kids[0]->relRot == Quaternion(1, 0, 0, 0) &&
                kids[0]->shape.offset() == Vector3(0) && com == Vector3(0);
  btCollisionShape* shape = r->empty.get();
  if (direct) {
    shape = kids[0]->shape.get();
  } else if (!kids.empty()) {
    // With the same children and shapes, the child transforms can be changed in place and the body
    // keeps its collision shape.
    bool reuse = r->compound && !replaced && r->children == kids && r->rb->getCollisionShape() == r->compound.get();
    if (!reuse) {
      // The body still points at the old compound until setCollisionShape below, so it is parked,
      // not freed.
      if (r->compound) r->retired.push_back(std::move(r->compound));
      // More than eight children get Bullet's bounding tree; fewer are simply gone through.
      r->compound = std::make_unique<btCompoundShape>(kids.size() > 8, static_cast<int>(kids.size()));
    }
    for (size_t i = 0; i < kids.size(); ++i) {
      ColliderRecord* s = kids[i];
      // Everything is measured from the centre of mass: a collider at x = 4 in a body with com at
      // x = 3 becomes a child at x = 1.
      Vector3 origin = s->relPos - com + s->relRot * s->shape.offset();
      btTransform child = ToBt(origin, s->relRot);
      // The false puts off the bounds, which are recalculated once after the loop.
      if (reuse) r->compound->updateChildTransform(static_cast<int>(i), child, false);
      else r->compound->addChildShape(child, s->shape.get());
    }
    if (reuse) r->compound->recalculateLocalAabb();
    shape = r->compound.get();
  }
  r->children = kids;

  if (com != r->com) {
    // Keep the object where it is: the body's frame sits at the centre of mass.
    btTransform shift(btQuaternion::getIdentity(), ToBt(com - r->com));
    r->rb->setWorldTransform(r->rb->getWorldTransform() * shift);
    r->rb->setInterpolationWorldTransform(r->rb->getInterpolationWorldTransform() * shift);
    r->com = com;
  }
  // A new shape needs a new proxy, so that contacts with the old one are dropped. With the same
  // shape, changed bounds are all there is to pass on.
  if (r->rb->getCollisionShape() != shape) {
    r->rb->setCollisionShape(shape);
    if (r->rb->getBroadphaseHandle()) world_->refreshBroadphaseProxy(r->rb.get());
  } else if (r->rb->getBroadphaseHandle()) {
    world_->updateSingleAabb(r->rb.get());
  }
  // Nothing points at the parked compounds any longer.
  r->retired.clear();
  for (ColliderRecord* s : r->solids) s->shape.DropRetired();

  // Inertia per kilogram: each collider's own, moved to the centre of mass.
  Vector3 inertia(0);
  // Without colliders the body gets 1 kg m² per kilogram about each axis, so that it can still
  // turn.
  if (kids.empty()) {
    inertia = Vector3(1);
  } else if (direct) {
    btVector3 i;
    shape->calculateLocalInertia(1, i);
    inertia = FromBt(i);
  } else {
    float volume = 0;
    for (ColliderRecord* s : kids) volume += s->shape.volume();
    for (size_t k = 0; k < kids.size(); ++k) {
      ColliderRecord* s = kids[k];
      // Triangle meshes have no inertia of their own in Bullet. They turn up here on kinematic
      // bodies, which do not use it.
      if (s->shape.isTriangleMesh()) continue;
      // Mass is shared out by volume, or evenly if there is none.
      float share = volume > 0 ? s->shape.volume() / volume : 1.0f / static_cast<float>(kids.size());
      btVector3 own;
      s->shape.get()->calculateLocalInertia(share, own);
      btMatrix3x3 rot = r->compound->getChildTransform(static_cast<int>(k)).getBasis();
      // Turns the child's diagonal inertia into the body's axes: R times the diagonal times R
      // transposed. Just the diagonal of the result is used below.
      btMatrix3x3 local = rot.scaled(own) * rot.transpose();
      Vector3 d = FromBt(r->compound->getChildTransform(static_cast<int>(k)).getOrigin());
      float dd = glm::dot(d, d);
      // Parallel axis rule: a share of 0.5 placed 2 m along x adds 0.5 * (4 - 4, 4, 4) = (0, 2,
      // 2).
      inertia += Vector3(local[0][0], local[1][1], local[2][2]) + share * (Vector3(dd) - d * d);
    }
  }
  // Bullet reads an inertia of zero as a body that cannot turn about that axis.
  r->localInertia = glm::max(inertia, Vector3(1e-6f));
  // The mass properties depend on the inertia just found, so the settings have to follow.
  r->settingsDirty = true;
  UpdateEntryLayers(r);
}

// A body answers for all its solids at once: layers 2 and 5 give 4 | 32 = 36. Without solids its
// own object's layer stands in, so the mask is not empty.
void BulletWorld::UpdateEntryLayers(BodyRecord* r) {
  uint32_t layers = 0;
  for (ColliderRecord* s : r->solids) layers |= 1u << (s->layer & 31);
  if (!layers) layers = 1u << (r->body->gameObject()->layer() & 31);
  r->entry.layers = layers;
}

void BulletWorld::ApplyBodySettings(BodyRecord* r) {
  r->settingsDirty = false;
  RigidBody& c = *r->body;
  btRigidBody& rb = *r->rb;
  bool kin = c.isKinematic_;
  bool switched = kin != r->kinematic;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  // A mass of zero would mean an immovable body to Bullet.
  float mass = std::max(c.mass_, 1e-7f);
  if (kin) {
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    // localInertia is per kilogram, so a change of mass needs no new shape.
    rb.setMassProps(mass, ToBt(r->localInertia * mass));
  }
  rb.setCollisionFlags(flags);  // after setMassProps, which marks massless bodies static
  // The world-space inertia is derived from the local one and the pose; it is refreshed now that
  // the local one has changed.
  rb.updateInertiaTensor();
  if (switched) {
    if (kin) {
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      // Bullet takes a kinematic body's velocity from the difference between these two poses;
      // making them equal keeps the last dynamic motion out of it.
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      // Forced because Bullet's plain activation does not lift DISABLE_DEACTIVATION, which the
      // kinematic state had set.
      rb.forceActivationState(ACTIVE_TAG);
      rb.activate(true);
    }
  }
  // The flag keeps Bullet from giving the body world gravity again when it is added to a world, as
  // Renew does, or when the world's gravity is set.
  int bodyFlags = rb.getFlags();
  if (c.useGravity_ && !kin) {
    rb.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(ToBt(gravity_));
  } else {
    rb.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  float dt = runtime_.time().fixedDeltaTime;
  rb.setDamping(DampingFor(c.drag_, dt), DampingFor(c.angularDrag_, dt));
  r->dampingStep = dt;
  // A factor of 0 takes out all solver motion along that axis, and 1 leaves it as it is.
  auto freeze = [&](RigidbodyConstraints f) { return HasAny(c.constraints_, f) ? 0.0f : 1.0f; };
  rb.setLinearFactor(btVector3(freeze(RigidbodyConstraints::FreezePositionX), freeze(RigidbodyConstraints::FreezePositionY),
                               freeze(RigidbodyConstraints::FreezePositionZ)));
  rb.setAngularFactor(btVector3(freeze(RigidbodyConstraints::FreezeRotationX), freeze(RigidbodyConstraints::FreezeRotationY),
                                freeze(RigidbodyConstraints::FreezeRotationZ)));
  if (c.detection_ != CollisionDetectionMode::Discrete) {
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    // The thinnest half-size decides. Half extents of (0.5, 0.1, 0.5) give h = 0.1, a threshold of
    // 0.05 m and a sphere of 0.08 m.
    float h = std::min(ext.x(), std::min(ext.y(), ext.z()));
    // Written this way round so that NaN is caught along with zero.
    if (!(h > 0)) h = 0.05f;
    // Sweep once the body moves more than half its thinnest half-size in a step, with a
    // sphere that fits inside it.
    rb.setCcdMotionThreshold(h * 0.5f);
    rb.setCcdSweptSphereRadius(h * 0.8f);
  } else {
    // A threshold of zero turns the sweep off.
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
  r->kinematic = kin;
  r->entry.dynamic = !kin;
  if (switched) {
    // Comes after entry.dynamic is set, because EntriesCollide reads it: two kinematic bodies do
    // not collide, but a dynamic and a kinematic one do.
    RefreshFilter(&rb);
    // Triangle meshes turn into hulls (and back) when the body starts (or stops) moving.
    for (ColliderRecord* s : r->solids)
      if (s->collider->kind() == Collider::Kind::Mesh) r->shapeDirty = true;
  }
}

// Takes the constraint out of the world before freeing it. Clearing a and b also tells BuildJoint
// that there is nothing to reuse.
void BulletWorld::DropConstraint(JointRecord* r) {
  if (r->constraint) world_->removeConstraint(r->constraint.get());
  r->constraint.reset();
  r->a = r->b = nullptr;
}

// Brings one hinge into line with its component: finds both bodies, works out the two frames, then
// makes the constraint or moves the frames of the existing one, and sets limits, spring and solver
// options again from scratch.
void BulletWorld::BuildJoint(JointRecord* r) {
  HingeJoint& h = *r->joint;
  r->dirty = false;
  r->builtVersion = h.settingsVersion();
  RigidBody* own = h.GetComponent<RigidBody>();
  // A body registered with another world counts as missing, since a constraint cannot reach across
  // worlds.
  BodyRecord* a = own && own->world_ && &own->world_->bullet() == this ? own->record_ : nullptr;
  RigidBody* other = h.connectedBody();
  // Makes Connect run again below, so that a joint which lost its partner takes its anchor and
  // rest pose anew.
  if (r->lostBody && !other) h.connected_ = false;
  r->lostBody = false;
  BodyRecord* b = other && other->world_ && &other->world_->bullet() == this ? other->record_ : nullptr;
  // No connected body at all is fine and means the world. One that is set but not ready drops the
  // constraint, and SyncStructure tries again later.
  if (!a || !a->rb || (other && (!b || !b->rb)) || a == b) {
    DropConstraint(r);
    // A joint whose object is on its way out has lost its body with it: nothing to report.
    if (!r->warned && (!own || a == b) && !h.IsDestroyRequested()) {
      Log::Warning("HingeJoint on '" + h.name() +
                       (own ? "' is connected to its own body; it holds nothing" : "' needs a RigidBody on its object; it holds nothing"),
                   &h);
      r->warned = true;
    }
    return;
  }
  if (!h.connected_) h.Connect();
  Vector3 scaleA = own->transform()->lossyScale();
  btMatrix3x3 basis = AxisBasis(h.axis_);
  // The anchor is scaled to metres and then measured from the centre of mass, as Bullet's frames
  // are: anchor (1, 0, 0) at scale 2 with com (0.5, 0, 0) lies at 1.5.
  btTransform frameA(basis, ToBt(h.anchor_ * scaleA - a->com));
  btTransform frameB;
  btMatrix3x3 rest(ToBt(h.restRelative_));
  if (b) {
    Vector3 scaleB = other->transform()->lossyScale();
    // The rest rotation turns the basis so that both frames line up in the pose the joint was
    // connected in, which makes that pose angle 0.
    frameB = btTransform(rest * basis, ToBt(h.connectedAnchor_ * scaleB - b->com));
    r->comB = b->com;
    r->scaleB = scaleB;
  } else {
    // Bullet's fixed body sits at the world's origin, so the anchor is used as a world position
    // without scale or centre of mass.
    frameB = btTransform(rest * basis, ToBt(h.connectedAnchor_));
  }
  bool collide = h.enableCollision_;
  // New frames on the existing constraint are enough while the bodies stay the same. A changed
  // collideConnected needs a new one, because Bullet takes that setting when the constraint is
  // added.
  if (r->constraint && r->a == a && r->b == b && r->collideConnected == collide) {
    r->constraint->setFrames(frameA, frameB);
  } else {
    DropConstraint(r);
    r->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, b ? *b->rb : btTypedConstraint::getFixedBody(),
                                                                      frameA, frameB, RO_XYZ);
    r->a = a;
    r->b = b;
    r->collideConnected = collide;
    world_->addConstraint(r->constraint.get(), !collide);
  }
  r->comA = a->com;
  r->scaleA = scaleA;

  auto& c = *r->constraint;
  // Equal lower and upper limits lock an axis; the zeros for the second and third angle below do
  // the same, leaving just the turn about x.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  // Bullet's first Euler angle of the pair is our hinge angle: this body turning about the axis
  // (right-handed) relative to the connected one.
  if (h.useLimits_) {
    c.setAngularLowerLimit(btVector3(h.limits_.min * math::kDeg2Rad, 0, 0));
    c.setAngularUpperLimit(btVector3(h.limits_.max * math::kDeg2Rad, 0, 0));
  } else {
    c.setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free
    c.setAngularUpperLimit(btVector3(-1, 0, 0));
  }
  // Axes 0 to 2 are linear and 3 to 5 angular, so 3 is the hinge angle.
  c.setBounce(3, h.limits_.bounciness);
  c.enableSpring(3, h.useSpring_);
  if (h.useSpring_) {
    c.setStiffness(3, h.spring_.spring);
    c.setDamping(3, h.spring_.damper);
    c.setEquilibriumPoint(3, h.spring_.targetPosition * math::kDeg2Rad);
  }
  for (int i = 0; i < 6; ++i) {
    c.setParam(BT_CONSTRAINT_STOP_ERP, kJointErp, i);
    c.setParam(BT_CONSTRAINT_STOP_CFM, 0, i);
  }
  // Chains need more solver passes than contacts do to keep their limits under a pull.
  c.setOverrideNumSolverIterations(jointSolver_.passes);
  // The solver keeps this joint's impulses there for the next step's warm start.
  c.setUserConstraintType(JointImpulses::kConstraintType);
  c.setUserConstraintPtr(&r->impulses);
  // Impulses saved for the old frames would push in the wrong directions as a warm start.
  r->impulses.rows = 0;
  // Feedback is gathered just for hinges with a finite limit, and Step takes its absence to mean
  // the hinge cannot break.
  bool breakable = std::isfinite(h.breakForce_) || std::isfinite(h.breakTorque_);
  c.setJointFeedback(breakable ? &r->feedback : nullptr);
  // A sleeping body would not react to the changed joint.
  a->rb->activate(true);
  if (b) b->rb->activate(true);
}

// Used when code has moved the body: rebuilding clears the stored impulses and wakes both ends.
void BulletWorld::RefreshJointsOf(BodyRecord* r) {
  for (auto& j : joints_)
    if (j->a == r || j->b == r) BuildJoint(j.get());
}

// Taking the proxy out and putting it back drops the object's pairs and makes Bullet ask
// PairFilter about them again. Objects without a proxy are not in the broadphase and need nothing.
void BulletWorld::RefreshFilter(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle()) world_->refreshBroadphaseProxy(o);
}

// A solid has no object of its own, so its whole body is filtered again. An unplaced collider is
// skipped, as it will be filtered when it is placed.
void BulletWorld::RefreshFilterOf(const Collider* c) {
  ColliderRecord* r = c ? c->record_ : nullptr;
  if (!r || !r->placed) return;
  if (r->solid && r->body) RefreshFilter(r->body->rb.get());
  else RefreshFilter(r->object.get());
}

// ---- per step ------------------------------------------------------------------------------------

void BulletWorld::DetectChanges() {
  // Layers and transforms are polled here, not reported. What this file writes itself is recorded
  // in seenVersion, so a difference means a change from outside.
  for (auto& p : colliders_) {
    ColliderRecord* r = p.get();
    Collider* c = r->collider;
    int layer = c->gameObject()->layer();
    if (layer != r->layer) {
      r->layer = layer;
      if (r->placed && r->solid && r->body) {
        // One collider's layer is part of its body's combined mask, so the mask is built again
        // before the body is filtered.
        UpdateEntryLayers(r->body);
        RefreshFilter(r->body->rb.get());
      } else if (r->object) {
        r->entry.layers = 1u << (layer & 31);
        RefreshFilter(r->object.get());
      }
    }
    if (r->needsPlacement || c->transform()->version() != r->seenVersion ||
        (c->kind() == Collider::Kind::Mesh && r->shape.Stale(*c))) {
      // Place sorts out what the change amounts to, and a collider that just moved with its body
      // costs little there.
      r->needsPlacement = true;
      structureDirty_ = true;
    }
  }
}

// Takes the object's pose and moves Bullet's frame to match, offset by the centre of mass: an
// unrotated object at (0, 5, 0) with com (0, 1, 0) puts the frame at (0, 6, 0). The body must
// exist already.
void BulletWorld::SetBodyTransform(BodyRecord* r, const Vector3& pos, const Quaternion& rot, bool teleport) {
  btTransform w = ToBt(pos, rot) * btTransform(btQuaternion::getIdentity(), ToBt(r->com));
  r->rb->setWorldTransform(w);
  // Without a new previous pose a kinematic body's motion becomes its velocity for the step.
  if (teleport || !r->kinematic) r->rb->setInterpolationWorldTransform(w);
  if (!r->kinematic) r->rb->activate(true);
  if (r->rb->getBroadphaseHandle()) world_->updateSingleAabb(r->rb.get());
}

// Has to follow SyncStructure, which settles com; with an old com the body would land beside its
// object. Velocities are left as they were.
void BulletWorld::PushPoses() {
  for (auto& p : bodies_) {
    BodyRecord* r = p.get();
    if (!r->rb) continue;
    Transform& t = TransformOf(*r);
    if (t.version() == r->seenVersion) continue;
    // Scale and collider changes were taken in by the structure pass; this is the move.
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    SetBodyTransform(r, pos, rot, true);
    // What is drawn between steps starts here, unless code changed only the scale.
    if (!NearPose(t, r->curPos, r->curRot)) {
      r->prevPos = pos;
      r->prevRot = rot;
    }
    r->curPos = pos;
    r->curRot = rot;
    r->seenVersion = t.version();
    // Hinges on a body moved by code are built again, which resets their warm start.
    RefreshJointsOf(r);
  }
}

// True when nothing has changed since the last query. Transforms and layers have global counters,
// so two comparisons cover the whole scene; mesh data has none and is asked for collider by
// collider.
bool BulletWorld::Prepared() const {
  return prepared_ && !structureDirty_ && !aabbsDirty_ && Transform::latestVersion() == preparedTransforms_ &&
         SceneObject::layerChanges() == preparedLayers_ &&
         std::none_of(meshColliders_.begin(), meshColliders_.end(),
                      [](ColliderRecord* r) { return r->shape.Stale(*r->collider); });
}

void BulletWorld::WithStepPoses(const std::function<void()>& take) {
  // What code changed before drawing is taken in from the step's poses, as if none were shown.
  const float alpha = drawnAlpha_, dt = drawnDt_;
  // This also clears drawing_, so a PrepareQuery called from take runs its passes instead of
  // ending up here again.
  ShowStepPoses();
  take();
  Interpolate(alpha, dt);
}

// Brings the world up to date for a query between steps, and is cheap when nothing has changed.
void BulletWorld::PrepareQuery() {
  // A query made while the structure is being built sees the world as it is; another pass inside
  // that one would work on half-built records.
  if (syncing_) return;
  if (Prepared()) return;
  if (drawing_) {
    WithStepPoses([this] { PrepareQuery(); });
    return;
  }
  uint64_t transforms = Transform::latestVersion(), layers = SceneObject::layerChanges();
  // Taken before the pass: a change the pass itself makes is looked at again next time.
  preparedTransforms_ = transforms;
  preparedLayers_ = layers;
  prepared_ = true;
  DetectChanges();
  SyncStructure();
  PushPoses();
  // After a step the bounds of all awake objects are refreshed once, by the first query that needs
  // them.
  if (aabbsDirty_) {
    world_->updateAabbs();
    aabbsDirty_ = false;
  }
}

// Returns the Bullet body after making pending changes, so that a body registered a moment ago
// exists. The record keeps ownership, and the pointer holds until the body is removed.
btRigidBody* BulletWorld::Live(BodyRecord* r) {
  if (structureDirty_) {
    if (drawing_) WithStepPoses([this] { SyncStructure(); });
    else SyncStructure();
  }
  return r->rb.get();
}

// Undoes the shift of SetBodyTransform: the frame at the centre of mass goes back by com to give
// the object's own pose.
void BulletWorld::BodyPose(const BodyRecord& r, Vector3& pos, Quaternion& rot) const {
  btTransform w = r.rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-r.com));
  pos = FromBt(w.getOrigin());
  rot = glm::normalize(FromBt(w.getRotation()));
}

// Both the current and the previous pose are set, so that drawing does not sweep the object across
// the jump.
void BulletWorld::Teleport(BodyRecord* r, const Vector3& pos, const Quaternion& rot) {
  if (!Live(r)) return;
  SetBodyTransform(r, pos, rot, true);
  Transform& t = TransformOf(*r);
  t.SetPositionAndRotation(pos, rot);
  r->curPos = r->prevPos = pos;
  r->curRot = r->prevRot = rot;
  // Read after the write above, so PushPoses does not take the teleport for a move by code.
  r->seenVersion = t.version();
}

// The solver has already changed the velocities when contacts are reported, so this uses those
// saved before the step: v + w x r. Turning at (0, 0, 2) with r = (1, 0, 0) adds (0, 2, 0).
Vector3 BulletWorld::VelocityBeforeStep(const BodyRecord* r, const btVector3& point) const {
  if (!r || !r->rb) return Vector3(0);
  // The solver does not alter a kinematic body's velocity, so it can be read as it is.
  if (r->kinematic) return FromBt(r->rb->getVelocityInLocalPoint(point - r->rb->getCenterOfMassPosition()));
  return FromBt(r->preLinear + r->preAngular.cross(point - r->preCom));
}

namespace {
// NaN or infinity in any part carries through the sum, so one test covers all of them. A value so
// large that its square overflows counts as lost too.
bool Finite(const btRigidBody& rb) {
  const btTransform& w = rb.getWorldTransform();
  btScalar sum = w.getOrigin().dot(w.getOrigin()) + w.getRotation().length2() + rb.getLinearVelocity().length2() +
                 rb.getAngularVelocity().length2();
  return std::isfinite(sum);
}
}  // namespace

void BulletWorld::PutBack(BodyRecord* r) {
  // A body the solver lost (NaN or infinity) would spread it to all it touches and everything
  // following it, the camera and the snake included: it goes back to its pose before the step,
  // at rest, and says so once.
  // Bullet takes a body whose bounds overflow out of the simulation for good: it comes back.
  r->rb->forceActivationState(ACTIVE_TAG);
  SetBodyTransform(r, r->prevPos, r->prevRot, true);
  r->rb->setLinearVelocity(btVector3(0, 0, 0));
  r->rb->setAngularVelocity(btVector3(0, 0, 0));
  r->rb->clearForces();
  if (!r->lostReported) {
    r->lostReported = true;
    Log::Error("Physics lost body '" + r->body->gameObject()->name() + "' in a step (not a number); put back at rest",
               r->body);
  }
}

// One fixed step: take in changes, prepare each body, simulate, then repair, write back and
// report. Handlers run at the very end, when transforms and records agree again.
void BulletWorld::Step(float dt) {
  DetectChanges();
  SyncStructure();
  PushPoses();
  for (auto& p : bodies_) {
    BodyRecord* r = p.get();
    if (!r->rb) continue;
    RigidBody& c = *r->body;
    btRigidBody& rb = *r->rb;
    if (r->dampingStep != dt) {
      rb.setDamping(DampingFor(c.drag_, dt), DampingFor(c.angularDrag_, dt));
      r->dampingStep = dt;
    }
    if (!r->kinematic) {
      btVector3 w = rb.getAngularVelocity();
      float cap = c.maxAngularVelocity_;
      // Scales the spin down to the cap and keeps its axis; the same is done after the step, as
      // contacts can speed it up.
      if (w.length2() > cap * cap) rb.setAngularVelocity(w * (cap / w.length()));
    }
    if (r->hasMovePosition || r->hasMoveRotation) {
      Vector3 pos;
      Quaternion rot;
      BodyPose(*r, pos, rot);
      if (r->hasMovePosition) pos = r->movePosition;
      if (r->hasMoveRotation) rot = r->moveRotation;
      // Bullet turns a body at most 45 degrees a step: bigger turns teleport.
      bool smallTurn = !r->hasMoveRotation || math::Angle(rot, FromBt(rb.getWorldTransform().getRotation())) <= 40;
      // A kinematic body keeps its old previous pose, so Bullet derives a velocity from the move
      // and pushes what it meets. A dynamic one turning too far is teleported.
      if (r->kinematic || !smallTurn) {
        SetBodyTransform(r, pos, rot, r->kinematic ? false : true);
      } else {
        // A dynamic body is carried there by a velocity for this one step, so that its joints
        // and contacts answer the move (a teleport would tear joints apart); its own velocity
        // resumes after the step.
        btTransform target = ToBt(pos, rot) * btTransform(btQuaternion::getIdentity(), ToBt(r->com));
        btVector3 linear, angular;
        // The velocity that covers the distance in one step: 0.1 m at dt 0.02 gives 5 m/s.
        btTransformUtil::calculateVelocity(rb.getWorldTransform(), target, dt, linear, angular);
        // Just the part that was asked for is replaced and later restored; a position move leaves
        // the spin to the solver.
        r->resumeLinear = r->hasMovePosition;
        r->resumeAngular = r->hasMoveRotation;
        r->savedLinear = rb.getLinearVelocity();
        r->savedAngular = rb.getAngularVelocity();
        if (r->hasMovePosition) rb.setLinearVelocity(linear);
        if (r->hasMoveRotation) rb.setAngularVelocity(angular);
        rb.activate(true);
      }
      // A move request holds for one step.
      r->hasMovePosition = r->hasMoveRotation = false;
      // Tells WriteBack to write this kinematic body; it skips those that were not moved.
      r->moved = true;
    }
    // Saved after any move velocity is set, so VelocityBeforeStep reports the motion the contacts
    // really met.
    r->preLinear = rb.getLinearVelocity();
    r->preAngular = rb.getAngularVelocity();
    r->preCom = rb.getCenterOfMassPosition();
    // Interpolation runs from here to the pose WriteBack stores in curPos.
    r->prevPos = r->curPos;
    r->prevRot = r->curRot;
  }

  // Done after all poses are final and before the solver reads the joints.
  SkipSingularCharacterJoints();
  solver_->BeginStep();
  auto t0 = std::chrono::steady_clock::now();
  // Zero substeps makes Bullet take a single step of exactly dt, with no time accumulated inside.
  world_->stepSimulation(dt, 0, dt);
  steppedSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  for (auto& p : bodies_) {
    BodyRecord* r = p.get();
    if (!r->rb || r->kinematic) continue;
    // Restored before the finite check, so that PutBack's rest is not overwritten.
    if (r->resumeLinear) r->rb->setLinearVelocity(r->savedLinear);
    if (r->resumeAngular) r->rb->setAngularVelocity(r->savedAngular);
    r->resumeLinear = r->resumeAngular = false;
    if (!Finite(*r->rb)) PutBack(r);
    btVector3 w = r->rb->getAngularVelocity();
    float cap = r->body->maxAngularVelocity_;
    if (w.length2() > cap * cap) r->rb->setAngularVelocity(w * (cap / w.length()));
  }
  // Holds a reference and not a pointer, because a handler for one joint may destroy another that
  // is still on the list.
  struct Broken {
    Ref<HingeJoint> joint;
    float force;
  };
  std::vector<Broken> broken;
  for (auto& j : joints_) {
    JointRecord* r = j.get();
    if (!r->constraint || !r->constraint->getJointFeedback()) continue;
    HingeJoint& h = *r->joint;
    const btJointFeedback& fb = r->feedback;
    float force = fb.m_appliedForceBodyA.length();
    btVector3 anchor = r->a->rb->getCenterOfMassTransform() * r->constraint->getFrameOffsetA().getOrigin();
    btVector3 lever = anchor - r->a->rb->getCenterOfMassPosition();
    // The reported torque is about the centre of mass. The part that comes from the force acting
    // at the anchor is taken off: 10 N across a lever of 0.5 m accounts for 5 N m.
    float torque = (fb.m_appliedTorqueBodyA - lever.cross(fb.m_appliedForceBodyA)).length();
    if (force > h.breakForce_ || torque > h.breakTorque_) {
      // The constraint goes at once; the component itself is destroyed after its event, and broken
      // keeps it from being rebuilt until then.
      DropConstraint(r);
      r->broken = true;
      broken.push_back({Ref<HingeJoint>(&h), force});
    }
  }
  WriteBack();
  aabbsDirty_ = true;
  // Contacts are collected before any handler runs, since a handler may remove colliders or change
  // the world.
  tracker_.Collect(*this, *dispatcher_);
  for (Broken& b : broken) {
    if (HingeJoint* h = b.joint.Get()) {
      h->onJointBreak.Raise(b.force);
      // Asked again because the handler itself may have destroyed the joint.
      if (HingeJoint* still = b.joint.Get()) runtime_.Destroy(still);
    }
  }
  tracker_.Dispatch();
}

// Copies Bullet's poses to the transforms and records the new versions, so that the next
// DetectChanges and PushPoses see no change.
void BulletWorld::WriteBack() {
  // Parents first: writing a parent moves its children's transforms. Depths are small
  // numbers, so a counting pass orders the bodies by depth, keeping their order within a depth.
  order_.clear();
  depthCounts_.clear();
  for (auto& p : bodies_) {
    if (!p->rb) continue;
    p->depth = Depth(TransformOf(*p));
    // Counts are stored one slot up so that they can be turned into start positions in place:
    // depths 0, 0, 1 give [0, 2, 1] and then [0, 0, 2].
    if (static_cast<size_t>(p->depth) + 1 >= depthCounts_.size()) depthCounts_.resize(static_cast<size_t>(p->depth) + 2, 0);
    ++depthCounts_[static_cast<size_t>(p->depth) + 1];
  }
  size_t count = 0;
  for (size_t d = 1; d < depthCounts_.size(); ++d) {
    count += depthCounts_[d];
    depthCounts_[d] = count - depthCounts_[d];  // where this depth starts
  }
  order_.resize(count);
  for (auto& p : bodies_)
    if (p->rb) order_[depthCounts_[static_cast<size_t>(p->depth) + 1]++] = p.get();
  for (BodyRecord* r : order_) {
    Transform& t = TransformOf(*r);
    // A sleeping body is still written when its version differs, for instance because its parent
    // was moved just before; its own pose wins.
    bool write = r->kinematic ? r->moved : (r->rb->isActive() || t.version() != r->seenVersion);
    r->moved = false;
    if (!write) continue;
    Vector3 pos;
    Quaternion rot;
    BodyPose(*r, pos, rot);
    r->curPos = pos;
    r->curRot = rot;
    t.SetPositionAndRotation(pos, rot);
    r->seenVersion = t.version();
    // Writing the body moved its colliders' transforms as well, which is not a change to take in.
    for (ColliderRecord* s : r->solids) s->seenVersion = s->collider->transform()->version();
    for (ColliderRecord* s : r->triggers) {
      // Triggers have objects outside the compound, so each has to be carried along by hand.
      UpdateStandalonePose(s);
      s->seenVersion = s->collider->transform()->version();
    }
  }
}

// Moves transforms to where they should be drawn and leaves Bullet's bodies alone. alpha runs from
// 0 at the previous step to 1 at the current one.
void BulletWorld::Interpolate(float alpha, float dt) {
  ShowStepPoses();  // a frame drawn twice without being put back in between
  drawing_ = true;
  drawnAlpha_ = alpha;
  drawnDt_ = dt;
  // Showing is no change to take in: a world ready for queries stays ready.
  const bool wasPrepared = Prepared();
  // Parents first, as in WriteBack: showing an interpolated parent carries its children's
  // transforms along, which is no move by code, so which bodies code moved since the step is
  // read before any body is shown. A carried body that is not interpolated itself is held on
  // its own pose. Code that changed only a body's scale (a snake swelling) still lets it be
  // shown: what code changed is kept, as everything shown is put back after drawing.
  auto shown = [](const BodyRecord& r) {
    return !r.kinematic && r.body->interpolation_ != RigidbodyInterpolation::None && r.rb->isActive();
  };
  // The lambda reads r.rb, so the null check has to come first. With nothing to show, the
  // transforms stay on the step's poses.
  if (std::none_of(bodies_.begin(), bodies_.end(), [&](auto& p) { return p->rb && shown(*p); })) return;
  interpolation_.clear();
  bool nested = false;
  for (auto& p : bodies_) {
    BodyRecord* r = p.get();
    if (!r->rb) continue;
    const Transform& t = TransformOf(*r);
    r->depth = Depth(t);
    nested |= r->depth > 0;
    const bool clean = t.version() == r->seenVersion;
    const bool atStep = clean || NearPose(t, r->curPos, r->curRot);
    interpolation_.push_back({r, t.version(), clean, atStep});
  }
  if (nested)
    std::stable_sort(interpolation_.begin(), interpolation_.end(),
                     [](const StepPose& x, const StepPose& y) { return x.body->depth < y.body->depth; });
  for (const StepPose& e : interpolation_) {
    BodyRecord* r = e.body;
    Transform& t = TransformOf(*r);
    const bool show = shown(*r) && e.atStep;
    // A version that moved on since the list was made means a parent shown earlier in this loop
    // took the body along.
    const bool carried = t.version() != e.version;
    if (!show && !carried) continue;
    // Saved before this body is written. Showing a parent does not alter a child's local pose, so
    // this is still the one from the step.
    shown_.push_back({r, t.localPosition(), t.localRotation(), e.clean});
    for (ColliderRecord* c : r->solids) shownColliders_.push_back({c, c->collider->transform()->version() == c->seenVersion});
    for (ColliderRecord* c : r->triggers) shownColliders_.push_back({c, c->collider->transform()->version() == c->seenVersion});
    // Carried kinematic bodies, and carried ones code had moved, go where their parents take them.
    if (!show && (r->kinematic || !e.clean)) continue;
    Vector3 pos = r->curPos;
    Quaternion rot = r->curRot;
    if (show && r->body->interpolation_ == RigidbodyInterpolation::Interpolate) {
      // Drawn between the last two steps: x from 1 to 2 at alpha 0.25 is shown at 1.25.
      pos = glm::mix(r->prevPos, r->curPos, alpha);
      rot = glm::slerp(r->prevRot, r->curRot, alpha);
    } else if (show) {
      // Extrapolation goes on from the current pose instead: 3 m/s at alpha 0.5 and dt 0.02 is
      // drawn 0.03 m ahead.
      float ahead = alpha * dt;
      pos = r->curPos + FromBt(r->rb->getLinearVelocity()) * ahead;
      Vector3 w = FromBt(r->rb->getAngularVelocity());
      float speed = glm::length(w);
      // Nearly no spin leaves no axis to divide by, so the rotation stays.
      rot = speed > 1e-6f ? glm::normalize(glm::angleAxis(speed * ahead, w / speed) * r->curRot) : r->curRot;
    }
    t.SetPositionAndRotation(pos, rot);
  }
  if (wasPrepared) preparedTransforms_ = Transform::latestVersion();
}

void BulletWorld::ShowStepPoses() {
  // With nothing shown, clearing this flag is all that happens, so it can be called at any time.
  drawing_ = false;
  // Local poses are put back exactly, children after parents or not, so the hierarchy is as it
  // was; what had been taken in before counts as taken in again.
  for (size_t i = shown_.size(); i-- > 0;) {
    const ShownPose& s = shown_[i];
    TransformOf(*s.body).RestoreLocalPose(s.localPosition, s.localRotation);
  }
  // Only once every pose is back: putting a parent back touches its children again.
  for (const ShownPose& s : shown_)
    if (s.clean) s.body->seenVersion = TransformOf(*s.body).version();
  for (auto [c, clean] : shownColliders_)
    if (clean) c->seenVersion = c->collider->transform()->version();
  shown_.clear();
  shownColliders_.clear();
}

// ---- settings ------------------------------------------------------------------------------------

void BulletWorld::SetGravity(const Vector3& g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  // Gravity is held per body, and ApplyBodySettings sets it for those that use it. Sleeping bodies
  // are woken, or they would hang where they are.
  for (auto& b : bodies_) {
    b->settingsDirty = true;
    if (b->rb) b->rb->activate(true);
  }
  structureDirty_ = true;
}

void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Layer collision: layers are 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  // The matrix is kept symmetric, so a lookup needs one row: for layers 2 and 5, bit 5 of row 2
  // and bit 2 of row 5 change together.
  auto set = [&](int x, int y) {
    if (collide) layerMatrix_[static_cast<size_t>(x)] |= 1u << y;
    else layerMatrix_[static_cast<size_t>(x)] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Pairs that overlap already were decided by the old matrix, so every object is filtered again.
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) RefreshFilter(objects[i]);
}

// Layers outside 0..31 answer false instead of shifting by an invalid amount.
bool BulletWorld::GetLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMatrix_[static_cast<size_t>(a)] >> b) & 1u;
}

void BulletWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  // The smaller id comes first, so (a, b) and (b, a) are the same pair.
  std::pair<int, int> key = std::minmax(a->GetInstanceID(), b->GetInstanceID());
  if (ignore) ignored_.insert(key);
  else ignored_.erase(key);
  // Colliders waiting to be placed are placed first, as RefreshFilterOf skips those that are not.
  if (structureDirty_) SyncStructure();
  RefreshFilterOf(a);
  RefreshFilterOf(b);
}

bool BulletWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  return ignored_.count(std::minmax(a->GetInstanceID(), b->GetInstanceID())) > 0;
}

int BulletWorld::solverIterations() const { return world_->getSolverInfo().m_numIterations; }
// At least one pass, whatever is asked for.
void BulletWorld::SetSolverIterations(int n) { world_->getSolverInfo().m_numIterations = std::max(1, n); }

// ---- filters -------------------------------------------------------------------------------------

bool BulletWorld::EntriesCollide(const ObjectEntry& a, const ObjectEntry& b) const {
  // Coarse test for whole objects, from cheap to costly. Parts of one body do not collide, nor do
  // two objects without a body, nor two solids neither of which is dynamic; a trigger with a body
  // on either side goes on to the layer test.
  if (a.body && a.body == b.body) return false;
  if (!a.body && !b.body) return false;
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;
  bool layers = false;
  // Visits each set bit from the lowest: bits & (bits - 1) clears it, so 36 gives layer 2 and then
  // 5. One allowed pair of layers is enough.
  for (uint32_t bits = a.layers; bits; bits &= bits - 1) {
    int l = __builtin_ctz(bits);
    if (layerMatrix_[static_cast<size_t>(l)] & b.layers) {
      layers = true;
      break;
    }
  }
  if (!layers) return false;
  if (ignored_.empty()) return true;
  // Apart only when every pair of their colliders is told to ignore the other.
  auto list = [](const ObjectEntry& e) {
    std::vector<const ColliderRecord*> out;
    if (e.collider) out.push_back(e.collider);
    else if (e.body)
      for (ColliderRecord* s : e.body->solids) out.push_back(s);
    return out;
  };
  for (const ColliderRecord* x : list(a))
    for (const ColliderRecord* y : list(b))
      if (!GetIgnoreCollision(x->collider, y->collider)) return true;
  return false;
}

// The exact answer for two single colliders. EntriesCollide lets two bodies through as soon as one
// pair of their parts may meet, so the other pairs have to be checked here.
bool BulletWorld::PairAllowed(const ColliderRecord* a, const ColliderRecord* b) const {
  if (a->body && a->body == b->body) return false;
  if (!((layerMatrix_[static_cast<size_t>(a->layer & 31)] >> (b->layer & 31)) & 1u)) return false;
  if (!ignored_.empty() && GetIgnoreCollision(a->collider, b->collider)) return false;
  return true;
}

// Finds which collider of an object was hit. A standalone entry names its own; for a body the
// answer comes from the compound's child.
ColliderRecord* BulletWorld::ColliderOf(const ObjectEntry& e, int partId, int index) const {
  if (e.collider) return e.collider;
  if (!e.body || e.body->children.empty()) return nullptr;
  const auto& kids = e.body->children;
  if (kids.size() == 1) return kids[0];
  // For a child of a compound, Bullet reports part -1 and the child's index, which matches the
  // order of children.
  if (partId == -1 && index >= 0 && static_cast<size_t>(index) < kids.size()) return kids[static_cast<size_t>(index)];
  // Any other index is a triangle's and says nothing about the child, so the first triangle mesh
  // is taken.
  for (ColliderRecord* k : kids)
    if (k->shape.isTriangleMesh()) return k;
  return kids[0];
}

// ---- queries -------------------------------------------------------------------------------------

bool BulletWorld::FillHit(const btCollisionObject*, ColliderRecord* rec, const btVector3& point, const btVector3& normal,
                          float distance, int partId, int triangleIndex, RaycastHit& hit) const {
  hit = RaycastHit{};
  hit.point = FromBt(point);
  // A normal without length cannot be normalised; straight up is used instead.
  btVector3 n = normal.length2() > 0 ? normal.normalized() : btVector3(0, 1, 0);
  hit.normal = FromBt(n);
  hit.distance = distance;
  hit.collider = rec->collider;
  hit.rigidbody = rec->body ? rec->body->body : nullptr;
  if (rec->shape.isTriangleMesh() && partId >= 0 && triangleIndex >= 0) {
    Vector3 corners[3];
    Vector2 uvs[3];
    bool hasUv = false;
    if (rec->shape.Triangle(triangleIndex, corners, uvs, hasUv)) {
      hit.triangleIndex = triangleIndex;
      // The triangle's corners are in the collider's local space, so the point is brought there.
      Vector3 p = rec->collider->transform()->InverseTransformPoint(hit.point);
      Vector3 e0 = corners[1] - corners[0], e1 = corners[2] - corners[0], e2 = p - corners[0];
      float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
      float d20 = glm::dot(e2, e0), d21 = glm::dot(e2, e1);
      float den = d00 * d11 - d01 * d01;
      // A triangle without area has no weights; the fields keep their defaults.
      if (std::fabs(den) > 1e-20f) {
        float v = (d11 * d20 - d01 * d21) / den;
        float w = (d00 * d21 - d01 * d20) / den;
        // The weights of the three corners add up to 1; a hit exactly on the second corner has v =
        // 1 and gives (0, 1, 0).
        hit.barycentricCoordinate = Vector3(1 - v - w, v, w);
        if (hasUv) hit.textureCoord = uvs[0] * (1 - v - w) + uvs[1] * v + uvs[2] * w;
      }
    }
  }
  return true;
}

namespace {

// Serves three kinds of ray: the nearest hit, all hits, and a single collider given in fixed. The
// ray's end points and length are kept to turn Bullet's hit fraction into a point and a distance.
struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(const BulletWorld& w, const btVector3& f, const btVector3& t, float len, uint32_t m, bool trig, bool a)
      : world(w), from(f), to(t), length(len), mask(m), triggers(trig), all(a) {}

  // Early rejection by the object's combined layers. A body on layers 2 and 5 passes for either,
  // so addSingleResult checks the collider that was really hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* e = static_cast<const ObjectEntry*>(o->getUserPointer());
    if (!e) return false;
    if (e->trigger && !triggers) return false;
    return (e->layers & mask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    auto* e = static_cast<const ObjectEntry*>(o->getUserPointer());
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int tri = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* rec = fixed ? fixed : (e ? world.ColliderOf(*e, part, tri) : nullptr);
    // Returning the unchanged fraction ignores the hit and lets the ray go on as before.
    if (!rec || !rec->collider) return m_closestHitFraction;
    if (!fixed && (!((mask >> (rec->layer & 31)) & 1u) || (rec->trigger && !triggers))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    RaycastHit h;
    // The fraction times the length is the distance: 0.25 of a 40 m ray is 10 m.
    world.FillHit(o, rec, p, n, r.m_hitFraction * length, part, tri, h);
    if (all) {
      hits.push_back(h);
      // The ray is not shortened, so farther hits still come in. hasHit stays false in this mode,
      // and RaycastAll reads hits instead.
      return m_closestHitFraction;
    }
    // Shortens the ray to this hit, so that whatever follows is nearer.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = o;
    best = h;
    return r.m_hitFraction;
  }

  const BulletWorld& world;
  btVector3 from, to;
  float length;
  uint32_t mask;
  bool triggers;
  bool all;
  // Set for a ray against one collider, whose probe object has no ObjectEntry to look up; layer
  // and trigger checks are skipped then.
  ColliderRecord* fixed = nullptr;
  RaycastHit best;
  std::vector<RaycastHit> hits;
};

}  // namespace

// Leaves hit untouched when nothing is struck. The origin plus direction times the length is the
// far end, so distances are right for a normalised direction, as Ray makes it.
bool BulletWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool triggers) {
  PrepareQuery();
  float len = std::min(maxDistance, kMaxRayLength);
  // Also turns away a NaN distance, which compares false.
  if (!(len > 0)) return false;
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * len);
  RayCollector cb(*this, from, to, len, static_cast<uint32_t>(layerMask), triggers, false);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit = cb.best;
  return true;
}

std::vector<RaycastHit> BulletWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool triggers) {
  PrepareQuery();
  float len = std::min(maxDistance, kMaxRayLength);
  if (!(len > 0)) return {};
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * len);
  RayCollector cb(*this, from, to, len, static_cast<uint32_t>(layerMask), triggers, true);
  world_->rayTest(from, to, cb);
  // One hit per collider, its nearest; nearest first.
  std::vector<RaycastHit> out;
  // A compound or a mesh can report one collider many times, once for each part or triangle the
  // ray crosses.
  for (const RaycastHit& h : cb.hits) {
    auto it = std::find_if(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; });
    if (it == out.end()) out.push_back(h);
    else if (h.distance < it->distance) *it = h;
  }
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

// Gives the collider's pose as Bullet holds it, so the answer does not depend on what is shown for
// drawing. A solid has no object, so its pose is put together from the body's and its relative
// one. False if it is in neither form.
bool BulletWorld::LiveColliderPose(ColliderRecord* r, btTransform& pose) {
  if (r->object) {
    pose = r->object->getWorldTransform();
    return true;
  }
  if (r->solid && r->body && r->body->rb) {
    Vector3 pos;
    Quaternion rot;
    BodyPose(*r->body, pos, rot);
    pose = ToBt(pos, rot) * ToBt(r->relPos + r->relRot * r->shape.offset(), r->relRot);
    return true;
  }
  return false;
}

// Tests a single collider whatever its layer or trigger state.
bool BulletWorld::RaycastCollider(ColliderRecord* r, const Ray& ray, RaycastHit& hit, float maxDistance) {
  PrepareQuery();
  if (!r->collider || !r->shape.get()) return false;
  float len = std::min(maxDistance, kMaxRayLength);
  if (!(len > 0)) return false;
  btTransform pose;
  if (!LiveColliderPose(r, pose)) pose = StandaloneTransform(*r);
  // A temporary object that is not added to the world; the ray is run against it directly.
  btCollisionObject probe;
  probe.setCollisionShape(r->shape.get());
  probe.setWorldTransform(pose);
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * len);
  RayCollector cb(*this, from, to, len, 0xffffffffu, true, false);
  cb.fixed = r;
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                  &probe, r->shape.get(), pose, cb);
  if (!cb.hasHit()) return false;
  hit = cb.best;
  return true;
}

std::vector<Collider*> BulletWorld::OverlapSphere(const Vector3& centre, float radius, int layerMask, bool triggers) {
  PrepareQuery();
  // Keeps a zero or negative radius from making a sphere without size.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));

  struct Overlap : btCollisionWorld::ContactResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* e = static_cast<const ObjectEntry*>(o->getUserPointer());
      if (!e || (e->trigger && !triggers)) return false;
      return (e->layers & mask) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      // A positive distance is a contact point that is close but not touching.
      if (cp.getDistance() > 0) return 0;
      // Bullet may put the probe on either side, so the other one is picked.
      const btCollisionObjectWrapper* w = w0->getCollisionObject() == probe ? w1 : w0;
      ColliderRecord* rec = RecordOf(w);
      if (!rec || !rec->collider || !((mask >> (rec->layer & 31)) & 1u) || (rec->trigger && !triggers)) return 0;
      // Several contact points, or triangles, of one collider count once.
      if (std::find(found.begin(), found.end(), rec->collider) == found.end()) found.push_back(rec->collider);
      return 0;
    }
    const btCollisionObject* probe = nullptr;
    uint32_t mask = 0;
    bool triggers = true;
    std::vector<Collider*> found;
  } cb;
  cb.probe = &probe;
  cb.mask = static_cast<uint32_t>(layerMask);
  cb.triggers = triggers;
  world_->contactTest(&probe, cb);
  return cb.found;
}

float BulletWorld::JointAngle(JointRecord* r) {
  if (structureDirty_) SyncStructure();
  if (!r->constraint) return 0;
  // Bullet keeps the angles of its last calculation; this brings them up to the bodies' current
  // poses.
  r->constraint->calculateTransforms();
  return r->constraint->getAngle(0) * math::kRad2Deg;
}

// Gives default bounds when the collider has no shape or is not in the world. Otherwise the centre
// and half-size come from the two corners: (0, 0, 0) and (2, 4, 2) give centre (1, 2, 1) and
// extents (1, 2, 1).
Bounds BulletWorld::ColliderBounds(ColliderRecord* r) {
  PrepareQuery();
  Bounds b;
  if (!r->shape.get()) return b;
  btTransform pose;
  if (!LiveColliderPose(r, pose)) return b;
  btVector3 lo, hi;
  r->shape.get()->getAabb(pose, lo, hi);
  b.center = FromBt((lo + hi) * 0.5f);
  b.extents = FromBt((hi - lo) * 0.5f);
  return b;
}

}  // namespace engine
