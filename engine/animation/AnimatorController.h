// The state machine an Animator runs, loaded from JSON data:
//   {"type": "AnimatorController", "defaultState": "Idle", "triggers": ["Wave", "Fall"],
//    "states": [{"name": "Idle", "clip": "characters/clips/Idle.asset.json", "speed": 1}],
//    "transitions": [{"from": "Idle", "to": "Wave", "trigger": "Wave", "duration": 0.2},
//                    {"from": "Wave", "to": "Idle", "exitTime": 1, "duration": 0.3},
//                    {"from": "Any", "to": "Fall", "trigger": "Fall", "duration": 0.1}]}
// A transition fires on its trigger, or (without one) once the state's normalised time reaches
// `exitTime`; both when given: the trigger once that time is reached. "Any" leaves every state
// but the target itself. `duration` is the cross-fade, seconds. A state may have no clip (it
// holds the rest pose), which suits state machines that only sequence (a panel's "Show" and
// "Hide").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Asset.h"

namespace engine {

class AnimatorController : public Asset {
 public:
  struct State {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be null
    float speed = 1;
  };
  struct Transition {
    int from = -1;  // state index; -1: any state
    int to = 0;
    std::string trigger;  // empty: on exit time only
    float exitTime = -1;  // normalised; below zero: none
    float duration = 0;   // seconds of cross-fade
  };

  std::vector<State> states;
  std::vector<Transition> transitions;
  std::vector<std::string> triggers;
  int defaultState = 0;

  int FindState(const std::string& name) const;  // -1 if none
  bool HasTrigger(const std::string& name) const;
};

}  // namespace engine
