// The runtime owns every scene object and drives the frame. One thread. Each frame, in order:
//   1. input hooks poll their source (the UI event system routes pointer events)
//   2. scene activation: a load requested in an earlier frame replaces the loaded scene
//   3. Start of every behaviour that has not started (including ones those Starts create)
//   4. physics steps while the accumulated scaled time holds a fixed step: FixedUpdate, fixed
//      tweens, the physics hooks (world step, trigger then contact callbacks), then routines
//      waiting for the physics step
//   5. a Start pass; Update; routines waiting for a frame, seconds or a condition; tweens
//   6. LateUpdate; late tweens
//   7. render hooks
//   8. end-of-frame routines; then deferred destruction
// Behaviours run in creation order within each step.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour;
class Component;
class RoutineScheduler;
class TweenManager;
class SceneManager;

// Engine modules (physics, rendering, input, audio) plug into the frame through hooks.
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  virtual void OnInput() {}
  virtual void OnPhysicsStep(float /*fixedDelta*/) {}
  // Around the render pass: what is drawn may differ from what the simulation holds (poses
  // shown between two physics steps), and is put back once it has been drawn.
  virtual void OnPreRender() {}
  virtual void OnRender() {}
  virtual void OnPostRender() {}
  virtual void OnFrameEnd() {}
};

// Per-runtime engine services (the physics world, the renderer, the audio device, input).
// Created on first use, destroyed after every scene object is gone.
class RuntimeModule {
 public:
  virtual ~RuntimeModule() = default;
  // The loaded scene's objects are gone and the next scene's are about to be built: whatever the
  // module keeps for play (caches, warm starts) goes, so a level plays the same whatever came
  // before it in the session.
  virtual void OnSceneUnloaded() {}
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime in charge on this thread (the newest one alive).
  static Runtime* Current();

  // A new active, empty object in the loaded scene (or under parent).
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Callbacks of a freshly built tree: Awake and OnEnable of its active components, in order.
  void ActivateTree(SceneObject* root);

  // Deferred to the end of the frame (or `delay` game seconds later). A second call is harmless.
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  // Marks the root of obj's hierarchy to survive scene loads.
  void KeepAlive(SceneObject* obj);
  // Destroys every object of the given scene (not the keep-alive scene).
  void UnloadScene(int sceneId);
  // A new scene replaces the one just unloaded: the physics steps start afresh from this frame
  // (nothing left in the step accumulator) and every module drops what it kept for play.
  void BeginScene();

  // Runs one frame. realDelta is the real time since the last frame (virtual clock: the app
  // passes one frame's worth); the maximum delta caps it.
  void Frame(float realDelta);

  void AddHook(FrameHook* hook);
  void RemoveHook(FrameHook* hook);

  TimeState& time() { return time_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }
  SceneManager& scenes() { return *scenes_; }

  int activeSceneId() const { return activeSceneId_; }
  void SetActiveSceneId(int id) { activeSceneId_ = id; }
  int NewSceneId() { return ++lastSceneId_; }

  // Live objects in creation order (destroyed ones are skipped).
  std::vector<SceneObject*> Objects() const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (o && !o->IsDestroyRequested() && (includeInactive || o->activeInHierarchy()))
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o && !o->IsDestroyRequested() && (includeInactive || o->activeInHierarchy()))
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  SceneObject* Find(const std::string& name) const;
  SceneObject* FindWithTag(const std::string& tag) const;

  // The module of type T, created with T(Runtime&) on first use. T derives from RuntimeModule.
  template <class T>
  T& Module() {
    auto it = modules_.find(typeid(T));
    if (it != modules_.end()) return static_cast<T&>(*it->second);
    auto m = std::make_unique<T>(*this);
    T& ref = *m;
    moduleOrder_.push_back(typeid(T));
    modules_.emplace(typeid(T), std::move(m));
    return ref;
  }
  template <class T>
  T* FindModule() const {
    auto it = modules_.find(typeid(T));
    return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  bool shuttingDown() const { return shuttingDown_; }

  // Called by SceneObject when components come and go.
  void RegisterBehaviour(Behaviour* b);
  void UnregisterBehaviour(Behaviour* b);

 private:
  void StartPass();
  void RunFixedStep();
  void DestroyNow(SceneObject* obj);
  void DestroyComponentNow(Component* c);
  void FlushDestroyQueue();
  void Compact();

  TimeState time_;
  double fixedAccumulator_ = 0;
  bool deltaPending_ = false;  // inside a frame, before its delta went into the accumulator
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<Ref<Object>> destroyQueue_;
  struct Delayed {
    double at;
    Ref<Object> object;
  };
  std::vector<Delayed> delayed_;
  std::vector<FrameHook*> hooks_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<SceneManager> scenes_;
  int activeSceneId_ = 1;
  int lastSceneId_ = 1;
  std::map<std::type_index, std::unique_ptr<RuntimeModule>> modules_;
  std::vector<std::type_index> moduleOrder_;
  Runtime* previous_ = nullptr;
  bool shuttingDown_ = false;
};

// Shorthands on the current runtime.
SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
void Destroy(Object* object, float delay = 0);
void DestroyImmediate(Object* object);
void KeepAlive(SceneObject* object);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  Runtime* r = Runtime::Current();
  return r ? r->FindObjectOfType<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  Runtime* r = Runtime::Current();
  return r ? r->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace engine
