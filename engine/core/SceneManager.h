// Scene loading. The game only ever loads one scene at a time ("single" mode): activating a
// loaded scene destroys every object of the scene it replaces, except the kept-alive ones.
// Loads are asynchronous: a request made in one frame is activated at the scene-activation
// step of a later frame, and only once its activation is permitted. Building a scene's objects
// from data is the data layer's job; it registers itself as the builder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class AsyncOperation {
 public:
  std::string sceneName;
  bool allowSceneActivation = true;
  bool isDone = false;
  bool failed = false;
  long requestedFrame = 0;
  float progress() const { return isDone ? 1.0f : (allowSceneActivation ? 0.9f : 0.5f); }
};

class SceneManager {
 public:
  // Builds the objects of scene `name` into the (already active) new scene; false if unknown.
  using Builder = std::function<bool(const std::string& name)>;
  using Exists = std::function<bool(const std::string& name)>;

  void SetBuilder(Builder build, Exists exists);

  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads now, in the middle of the frame (used for the first scene and by tests).
  bool LoadSceneNow(const std::string& name);

  const std::string& activeSceneName() const { return activeName_; }
  void SetActiveSceneName(std::string n) { activeName_ = std::move(n); }
  bool HasPending() const { return !pending_.empty(); }
  int loadsActivated() const { return loadsActivated_; }

  // Raised each time a scene becomes the active one (with its name), once its objects are built
  // and awake, before any of them starts.
  Event<const std::string&> sceneLoaded;

  // Frame step 2.
  void ProcessPending();

 private:
  bool Activate(const std::string& name);

  Builder build_;
  Exists exists_;
  std::string activeName_;
  std::vector<std::shared_ptr<AsyncOperation>> pending_;
  int loadsActivated_ = 0;
};

}  // namespace engine
