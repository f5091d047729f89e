#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Tween.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;

template <class F>
void Each(std::vector<Behaviour*>& list, F&& f) {
  // Index loop: the list may grow while we walk it; new entries have not started yet.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started() && b->isActiveAndEnabled()) f(b);
  }
}
}  // namespace

Runtime::Runtime()
    : routines_(std::make_unique<RoutineScheduler>()),
      tweens_(std::make_unique<TweenManager>()),
      scenes_(std::make_unique<SceneManager>()) {
  previous_ = g_current;
  g_current = this;
}

Runtime::~Runtime() {
  shuttingDown_ = true;
  routines_->StopEverything();
  tweens_->KillAll();
  // Roots last-created first, so later objects (which may hold on to earlier ones) go first.
  for (size_t i = objects_.size(); i-- > 0;) {
    if (i >= objects_.size()) continue;
    SceneObject* o = objects_[i].get();
    if (o && !o->transform().parent()) DestroyNow(o);
  }
  routines_->StopEverything();
  graveyard_.clear();
  objects_.clear();
  // Modules last, newest first: objects may have talked to them while going.
  for (size_t i = moduleOrder_.size(); i-- > 0;) modules_.erase(moduleOrder_[i]);
  hooks_.clear();
  if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

SceneObject* Runtime::CreateObject(const std::string& name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(name);
  SceneObject* raw = obj.get();
  raw->scene_ = activeSceneId_;
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

void Runtime::ActivateTree(SceneObject* root) {
  if (!root || root->IsDestroyRequested()) return;
  root->RefreshTree();
}

void Runtime::RegisterBehaviour(Behaviour* b) { behaviours_.push_back(b); }

void Runtime::UnregisterBehaviour(Behaviour* b) {
  auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
  if (it != behaviours_.end()) *it = nullptr;
}

void Runtime::AddHook(FrameHook* hook) { hooks_.push_back(hook); }
void Runtime::RemoveHook(FrameHook* hook) { hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end()); }

void Runtime::Destroy(Object* object, float delay) {
  if (!object || object->IsDestroyRequested()) return;
  if (delay > 0) {
    delayed_.push_back({time_.gameTime + delay, Ref<Object>(object)});
    return;
  }
  destroyQueue_.push_back(Ref<Object>(object));
  // Marked now, gone at the end of the frame.
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    std::vector<SceneObject*> stack{so};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      o->MarkDestroyRequested();
      for (auto& c : o->components_) c->MarkDestroyRequested();
      for (Transform* t : o->transform().children()) stack.push_back(t->gameObject());
    }
  } else {
    object->MarkDestroyRequested();
  }
}

void Runtime::DestroyImmediate(Object* object) {
  if (!object || !object->Handle()->object) return;
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    DestroyNow(so);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
}

void Runtime::DestroyComponentNow(Component* c) {
  if (c->destroyDelivered_) return;
  c->MarkDestroyRequested();
  c->RefreshLifecycle();  // OnDisable if it was enabled
  c->destroyDelivered_ = true;
  if (c->awakeCalled_) c->Guard("OnDestroy", [c] { c->OnDestroy(); });
  if (Behaviour* b = c->AsBehaviour()) {
    routines_->StopAll(b);
    UnregisterBehaviour(b);
  }
  tweens_->Kill(c);
  c->ReleaseHandle();
  SceneObject* owner = c->owner_;
  if (owner) {
    auto& list = owner->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == c) {
        graveyard_.push_back(std::move(*it));
        list.erase(it);
        break;
      }
  }
}

void Runtime::DestroyNow(SceneObject* root) {
  if (!root->Handle()->object) return;
  // Gather the tree first: callbacks may change it.
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->Handle()->object) continue;
    tree.push_back(o);
    const auto& kids = o->transform().children();
    for (size_t i = kids.size(); i-- > 0;) stack.push_back(kids[i]->gameObject());
  }
  for (SceneObject* o : tree) {
    o->MarkDestroyRequested();
    for (auto& c : o->components_) c->MarkDestroyRequested();
  }
  // OnDisable of everything, then OnDestroy of everything.
  for (SceneObject* o : tree) {
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) c->RefreshLifecycle();
  }
  for (SceneObject* o : tree) {
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (c->destroyDelivered_) continue;
      c->destroyDelivered_ = true;
      if (c->awakeCalled_) c->Guard("OnDestroy", [c] { c->OnDestroy(); });
      if (Behaviour* b = c->AsBehaviour()) {
        routines_->StopAll(b);
        UnregisterBehaviour(b);
      }
      tweens_->Kill(c);
      c->ReleaseHandle();
    }
    tweens_->Kill(o);
  }
  root->transform().DetachFromParent();
  for (SceneObject* o : tree) {
    o->ReleaseHandle();
    for (auto& slot : objects_)
      if (slot.get() == o) {
        graveyard_.push_back(std::move(slot));
        break;
      }
  }
}

void Runtime::KeepAlive(SceneObject* obj) {
  if (!obj) return;
  obj->rootObject()->scene_ = 0;
}

void Runtime::UnloadScene(int sceneId) {
  if (sceneId == 0) return;
  std::vector<SceneObject*> roots;
  for (auto& o : objects_)
    if (o && !o->transform().parent() && o->scene_ == sceneId) roots.push_back(o.get());
  for (SceneObject* r : roots) DestroyNow(r);
}

void Runtime::BeginScene() {
  // What the accumulator held came from the scene before: left there, it would shift every step
  // of the new scene against its frames (and the input read in them).
  fixedAccumulator_ = 0;
  // Play draws from the generator (shards flung, coins' delays): each scene starts it from the
  // same state, so what came before does not choose them. Generators that want their own
  // sequence (a seeded track) seed it once the scene is there.
  Random::ResetState();
  time_.fixedTime = deltaPending_ ? time_.gameTime - time_.deltaTime : time_.gameTime;
  for (const std::type_index& t : moduleOrder_) modules_[t]->OnSceneUnloaded();
}

std::vector<SceneObject*> Runtime::Objects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o && !o->IsDestroyRequested()) out.push_back(o.get());
  return out;
}

SceneObject* Runtime::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (o && !o->IsDestroyRequested() && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

SceneObject* Runtime::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o && !o->IsDestroyRequested() && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

void Runtime::StartPass() {
  // Starts created by Starts run in this same pass.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    b->Guard("Start", [b] { b->Start(); });
  }
}

void Runtime::RunFixedStep() {
  time_.inFixedTimeStep = true;
  Each(behaviours_, [](Behaviour* b) { b->Guard("FixedUpdate", [b] { b->FixedUpdate(); }); });
  tweens_->Update(UpdateType::Fixed, time_.fixedDeltaTime, time_.fixedDeltaTime);
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnPhysicsStep(time_.fixedDeltaTime);
  routines_->ResumePhase(RoutinePhase::PhysicsStep);
  time_.fixedTime += time_.fixedDeltaTime;
  time_.inFixedTimeStep = false;
}

void Runtime::Frame(float realDelta) {
  if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = std::min(realDelta, time_.maximumDeltaTime);
  time_.realTime += time_.unscaledDeltaTime;
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.gameTime += time_.deltaTime;
  deltaPending_ = true;

  // 1. Input.
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnInput();
  // 2. Scene activation.
  scenes_->ProcessPending();
  // 3. Start.
  StartPass();
  // 4. Physics steps. fixedTime trails gameTime by what is still in the accumulator.
  fixedAccumulator_ += time_.deltaTime;
  deltaPending_ = false;
  int maxSteps = std::max(1, static_cast<int>(std::ceil(time_.maximumDeltaTime / time_.fixedDeltaTime)));
  int steps = 0;
  // A hair of tolerance so 0.02 s of accumulated float time counts as one 0.02 s step.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < maxSteps) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    RunFixedStep();
    StartPass();
  }
  if (steps == maxSteps && fixedAccumulator_ >= time_.fixedDeltaTime) fixedAccumulator_ = 0;
  // 5. Update, routines, tweens.
  StartPass();
  Each(behaviours_, [](Behaviour* b) { b->Guard("Update", [b] { b->Update(); }); });
  routines_->ResumePhase(RoutinePhase::Update);
  tweens_->Update(UpdateType::Normal, time_.deltaTime, time_.unscaledDeltaTime);
  // 6. LateUpdate.
  Each(behaviours_, [](Behaviour* b) { b->Guard("LateUpdate", [b] { b->LateUpdate(); }); });
  tweens_->Update(UpdateType::Late, time_.deltaTime, time_.unscaledDeltaTime);
  // 7. Render.
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnPreRender();
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnRender();
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnPostRender();
  // 8. End of frame, then destruction.
  routines_->ResumePhase(RoutinePhase::EndOfFrame);
  for (FrameHook* h : std::vector<FrameHook*>(hooks_)) h->OnFrameEnd();
  FlushDestroyQueue();
  Compact();
}

void Runtime::FlushDestroyQueue() {
  for (size_t i = 0; i < delayed_.size();) {
    if (delayed_[i].at <= time_.gameTime) {
      if (Object* o = delayed_[i].object.Get()) Destroy(o);
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Destroying may queue more (OnDestroy calling Destroy): loop until quiet.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : queue)
      if (Object* o = ref.Get()) DestroyImmediate(o);
  }
}

void Runtime::Compact() {
  behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  graveyard_.clear();
}

SceneObject* CreateObject(const std::string& name, Transform* parent) {
  return Runtime::Current()->CreateObject(name, parent);
}
void Destroy(Object* object, float delay) {
  if (Runtime* r = Runtime::Current()) r->Destroy(object, delay);
}
void DestroyImmediate(Object* object) {
  if (Runtime* r = Runtime::Current()) r->DestroyImmediate(object);
}
void KeepAlive(SceneObject* object) {
  if (Runtime* r = Runtime::Current()) r->KeepAlive(object);
}

}  // namespace engine
