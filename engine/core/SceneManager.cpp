/*
 * Replaces the active scene, either at once or from a queue of requests. LoadSceneAsync turns a
 * name that exists_ rejects into an operation already marked done and failed; other requests wait
 * in pending_ until ProcessPending hands them to Activate, which LoadSceneNow calls directly.
 * Callers follow a queued load through the shared operation they got back.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

void SceneManager::SetBuilder(Builder build, Exists exists) {
  build_ = std::move(build);
  exists_ = std::move(exists);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  op->requestedFrame = Time::frameCount();
  if (exists_ && !exists_(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded: no such scene");
    op->failed = true;
    op->isDone = true;
    return op;
  }
  pending_.push_back(op);
  return op;
}

bool SceneManager::Activate(const std::string& name) {
  Runtime* r = Runtime::Current();
  if (!r) return false;
  r->UnloadScene(r->activeSceneId());
  r->SetActiveSceneId(r->NewSceneId());
  r->BeginScene();
  activeName_ = name;
  ++loadsActivated_;
  bool ok = build_ ? build_(name) : true;
  if (!ok) Log::Error("Scene '" + name + "' failed to load");
  sceneLoaded.Raise(name);
  return ok;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  if (exists_ && !exists_(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded: no such scene");
    return false;
  }
  return Activate(name);
}

void SceneManager::ProcessPending() {
  long frame = Time::frameCount();
  // Activations run in request order; a held-back load blocks the ones after it.
  while (!pending_.empty()) {
    auto op = pending_.front();
    // A request made in frame 10 is held until frame 11 at the earliest.
    if (op->requestedFrame >= frame || !op->allowSceneActivation) break;
    // Removed before Activate runs, because the builder and sceneLoaded handlers may append new
    // requests to pending_.
    pending_.erase(pending_.begin());
    op->failed = !Activate(op->sceneName);
    op->isDone = true;
  }
}

}  // namespace engine
