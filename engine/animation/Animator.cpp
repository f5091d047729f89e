/*
 * Plays a controller's states on a skeleton. Binding resolves the bone paths of all clips to one
 * shared list and gives each state a table from bone to curve, so posing needs no lookups by name.
 * Each Evaluate binds if the controller has changed, advances the clocks, finishes a fade that has
 * run its course, looks for a transition to start and then writes the bones. A current state of -1
 * means there is nothing to play, and a next state of -1 that no fade is running.
 */
#include "engine/animation/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {
// The name getters return references, so the empty name needs an object that outlives the call.
const std::string kNone;
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  Rebind();
}

void Animator::Bind() {
  bound_ = controller;
  bindings_.clear();
  curveOf_.clear();
  if (!controller) return;
  std::map<std::string, int> index;
  for (const auto& state : controller->states) {
    if (!state.clip) continue;
    for (const auto& curve : state.clip->curves) {
      // A path used by several clips is bound once. Missing bones are entered as -1, which also
      // limits the warning to one per path and bind.
      if (index.count(curve.path)) continue;
      Transform* bone = transform()->Find(curve.path);
      if (!bone) {
        Log::Warning("Animator on '" + name() + "': no bone \"" + curve.path + "\" below it", this);
        index[curve.path] = -1;
        continue;
      }
      // Clip values are offsets, so reading a bone that has already been posed as its rest would
      // add them a second time.
      auto rest = rest_.find(curve.path);
      if (rest == rest_.end())
        rest = rest_.emplace(curve.path, std::make_pair(bone->localPosition(), bone->localRotation())).first;
      index[curve.path] = static_cast<int>(bindings_.size());
      bindings_.push_back({curve.path, bone->gameObject(), rest->second.first, rest->second.second});
    }
  }
  for (const auto& state : controller->states) {
    // Runs after the first pass because the tables need the final number of bindings. A bone this
    // state's clip does not move keeps -1.
    std::vector<int> of(bindings_.size(), -1);
    if (state.clip)
      for (size_t c = 0; c < state.clip->curves.size(); ++c) {
        int b = index[state.clip->curves[c].path];
        // If a clip lists the same path twice, its first curve wins.
        if (b >= 0 && of[static_cast<size_t>(b)] < 0) of[static_cast<size_t>(b)] = static_cast<int>(c);
      }
    curveOf_.push_back(std::move(of));
  }
}

void Animator::Reset() {
  triggers_.clear();
  next_ = -1;
  time_ = nextTime_ = fade_ = fadeDuration_ = 0;
  current_ = controller && !controller->states.empty() ? controller->defaultState : -1;
}

void Animator::Rebind() {
  Bind();
  Reset();
}

void Animator::EnsureBound() {
  // The controller is a public field and can be assigned without SetController, so the change is
  // noticed here by comparing it with the one last bound.
  if (bound_ == controller) return;
  // First use (or a new controller): start from the default state, keeping triggers set before.
  std::vector<std::string> kept = std::move(triggers_);
  Rebind();
  if (controller)
    for (const auto& t : kept)
      if (controller->HasTrigger(t)) triggers_.push_back(t);
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!controller || !controller->HasTrigger(trigger)) {
    Log::Warning("Animator on '" + name() + "' has no trigger \"" + trigger + "\"", this);
    return;
  }
  // Setting a trigger again before it is used has no further effect; it still starts one
  // transition.
  if (!IsTriggerSet(trigger)) triggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { std::erase(triggers_, trigger); }

bool Animator::IsTriggerSet(const std::string& trigger) const {
  return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

int Animator::StateOrWarn(const std::string& state) {
  EnsureBound();
  int s = controller ? controller->FindState(state) : -1;
  if (s < 0) Log::Warning("Animator on '" + name() + "' has no state \"" + state + "\"", this);
  return s;
}

void Animator::Play(const std::string& state) {
  int s = StateOrWarn(state);
  if (s < 0) return;
  current_ = s;
  next_ = -1;
  time_ = fade_ = fadeDuration_ = 0;
  // Poses at once, so the bones show the new state without waiting for the next update.
  Pose();
}

void Animator::CrossFade(const std::string& state, float seconds) {
  int s = StateOrWarn(state);
  if (s >= 0) StartTransition(s, seconds);
}

void Animator::StartTransition(int to, float duration) {
  // Without a duration this is a cut: the state becomes current from its start, and no fade is
  // left to divide by zero.
  if (duration <= 0) {
    current_ = to;
    next_ = -1;
    time_ = 0;
    return;
  }
  next_ = to;
  nextTime_ = fade_ = 0;
  fadeDuration_ = duration;
}

float Animator::StateLength(int state) const {
  const auto& s = controller->states[static_cast<size_t>(state)];
  // A state without a clip counts as one second long, so exit times still work on it.
  return s.clip ? s.clip->length : 1.0f;
}

void Animator::FollowTransitions() {
  if (next_ >= 0) return;
  // The first transition that passes every test wins, so the controller's order is the priority.
  for (const auto& t : controller->transitions) {
    // A negative source matches any current state except the target itself, which keeps such a
    // transition from restarting its own state. One that names its source may lead back to it.
    if (t.from != current_ && !(t.from < 0 && t.to != current_)) continue;
    // A negative exit time means no waiting. An exit time of 0.9 on a 1.2 s clip passes from 1.08
    // s on. A trigger set earlier is not used up meanwhile, as it is cleared only once all tests
    // pass.
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) continue;
    if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) continue;
    ResetTrigger(t.trigger);
    StartTransition(t.to, t.duration);
    return;
  }
}

void Animator::Evaluate(float seconds) {
  EnsureBound();
  if (current_ < 0) return;
  auto rate = [&](int s) { return seconds * speed * controller->states[static_cast<size_t>(s)].speed; };
  time_ += rate(current_);
  if (next_ >= 0) {
    nextTime_ += rate(next_);
    // Fades run on unscaled seconds: at speed 2 a 0.25 s fade still takes 0.25 s, while the clips
    // move on by 0.5 s.
    fade_ += seconds;
    if (fade_ >= fadeDuration_) {
      current_ = next_;
      // The incoming state keeps the time it gathered during the fade, so its motion carries on
      // without a jump.
      time_ = nextTime_;
      next_ = -1;
      fade_ = fadeDuration_ = 0;
    }
  }
  // Follows the end of the fade, so the next transition can start in the same call, and precedes
  // posing, so a cut shows at once.
  FollowTransitions();
  Pose();
}

void Animator::Pose() {
  if (current_ < 0) return;
  auto sample = [&](int state, float seconds, size_t b, Vector3& pos, Quaternion& rot) {
    const auto& clip = controller->states[static_cast<size_t>(state)].clip;
    int c = curveOf_[static_cast<size_t>(state)][b];
    // A bone without a curve in this state gets no offset and so returns to its rest pose, or
    // blends towards it during a fade, instead of keeping what the last state left.
    if (!clip || c < 0) {
      pos = Vector3(0);
      rot = Quaternion(1, 0, 0, 0);
      return;
    }
    float t = clip->WrapTime(seconds);
    pos = AnimationClip::SamplePosition(clip->curves[static_cast<size_t>(c)], t);
    rot = AnimationClip::SampleRotation(clip->curves[static_cast<size_t>(c)], t);
  };
  float w = transitionWeight();
  for (size_t b = 0; b < bindings_.size(); ++b) {
    SceneObject* bone = bindings_[b].bone.Get();
    if (!bone) continue;
    Vector3 pos;
    Quaternion rot;
    sample(current_, time_, b, pos, rot);
    if (next_ >= 0) {
      Vector3 pos2;
      Quaternion rot2;
      sample(next_, nextTime_, b, pos2, rot2);
      pos = pos + (pos2 - pos) * w;
      rot = math::Slerp(rot, rot2, w);
    }
    bone->transform().SetLocalPosition(bindings_[b].restPosition + pos);
    // The offset stands on the right so that it turns about the bone's own axes; swapped, it would
    // turn about the parent's.
    bone->transform().SetLocalRotation(bindings_[b].restRotation * rot);
  }
}

const std::string& Animator::currentStateName() const {
  return controller && current_ >= 0 ? controller->states[static_cast<size_t>(current_)].name : kNone;
}

const std::string& Animator::nextStateName() const {
  return controller && next_ >= 0 ? controller->states[static_cast<size_t>(next_)].name : kNone;
}

float Animator::transitionWeight() const {
  if (next_ < 0 || fadeDuration_ <= 0) return 0;
  return std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f);
}

float Animator::normalizedTime() const { return current_ >= 0 && controller ? time_ / StateLength(current_) : 0; }

void Animator::Update() { Evaluate(Time::deltaTime()); }

SERPENT_REGISTER(Animator) {
  type.Field("controller", &Animator::controller);
  type.Field("speed", &Animator::speed);
  type.Method("SetTrigger", &Animator::SetTrigger);
  type.Method("ResetTrigger", &Animator::ResetTrigger);
  type.Method("Play", &Animator::Play);
  type.Method("Rebind", &Animator::Rebind);
}

}  // namespace engine
