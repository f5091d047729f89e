// Runs an AnimatorController on the bones below its object: every frame it advances the
// current state's clip, follows the transitions (triggers, exit times) with cross-fades, and
// poses the bound bones. Bones are bound by path on the first update or by Rebind; each bone's
// rest pose is taken the first time its path is bound and kept across rebinds, so a rebind after
// a ragdoll has thrown the bones about still poses them from the skeleton's rest.
//
// Triggers stay set until a transition uses them (or ResetTrigger); setting one the controller
// does not declare is a warning. While a transition runs no other starts, except by Play or
// CrossFade, which act at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Animator : public Behaviour {
 public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1;  // playback rate of every state

  // Installs another controller (or none) and starts it from its default state.
  void SetController(std::shared_ptr<AnimatorController> c);

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  // Jumps to the state at its start; an unknown name is a warning and changes nothing.
  void Play(const std::string& state);
  // Fades from the current pose into the state over `seconds`.
  void CrossFade(const std::string& state, float seconds);
  // Binds the bones again and starts over from the default state, triggers cleared.
  void Rebind();

  // Advances by `seconds` of game time and poses the bones (Update calls it with the frame time).
  void Evaluate(float seconds);

  const std::string& currentStateName() const;
  // Empty while no transition runs.
  const std::string& nextStateName() const;
  bool IsInTransition() const { return next_ >= 0; }
  // Weight of the state being faded in, 0..1 (0 without a transition).
  float transitionWeight() const;
  // Seconds in the current state over its clip's length (grows past 1 on a looping clip).
  float normalizedTime() const;
  int boundBoneCount() const { return static_cast<int>(bindings_.size()); }

 protected:
  void Update() override;

 private:
  struct Binding {
    std::string path;
    Ref<SceneObject> bone;
    Vector3 restPosition{0, 0, 0};
    Quaternion restRotation{1, 0, 0, 0};
  };
  void Bind();
  void EnsureBound();
  int StateOrWarn(const std::string& state);  // -1, with a warning, if unknown
  void Reset();
  void StartTransition(int to, float duration);
  void FollowTransitions();
  void Pose();
  float StateLength(int state) const;

  std::shared_ptr<AnimatorController> bound_;  // the controller the bindings were made for
  std::vector<Binding> bindings_;
  std::map<std::string, std::pair<Vector3, Quaternion>> rest_;  // by bone path
  std::vector<std::vector<int>> curveOf_;  // [state][binding] -> curve index in its clip, -1: none
  std::vector<std::string> triggers_;
  int current_ = -1, next_ = -1;
  float time_ = 0, nextTime_ = 0;  // seconds in each state
  float fade_ = 0, fadeDuration_ = 0;
};

}  // namespace engine
