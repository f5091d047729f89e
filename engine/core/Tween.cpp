/*
 * Animates values over time. The Tweens functions build a Tween from a start callback that
 * captures the initial value and an apply callback that writes the blended one, then register it
 * with the current Runtime's TweenManager. Each Update passes a time delta to Step, which handles
 * delay, loops and completion, and ApplyAt turns the position in the loop into an eased fraction.
 * Ended tweens stay in the list until Update has finished its pass, so indices hold while
 * callbacks run.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
// Four parabolic arcs that meet at the value 1, where the bounces touch the end. For t = 0.5 the
// second arc applies: t becomes about -0.045 and the result is about 0.766.
float BounceOut(float t) {
  const float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease e, float t) {
  // Only the time is limited to 0..1. The Back and Elastic curves still leave that range, so
  // setters can receive values beyond the start or the end.
  t = std::clamp(t, 0.0f, 1.0f);
  const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  const float c4 = (2 * kPi) / 3, c5 = (2 * kPi) / 4.5f;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 0.875. The other
    // InOut power curves follow the same pattern.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    // The formula gives about 0.001 at t = 0, so the end point is returned exactly to avoid a
    // small jump. The other Expo and the Elastic cases do this for the same reason.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    // Dips below zero first: t = 0.5 gives about -0.088, a short pull back before the move.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - BounceOut(1 - t);
    case Ease::OutBounce: return BounceOut(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
  }
  return t;
}

Tween::Tween(float duration, std::function<void()> onStart, std::function<void(float, bool)> apply)
    : duration_(std::max(0.0f, duration)), onStart_(std::move(onStart)), apply_(std::move(apply)) {}

Tween& Tween::SetEase(Ease e) {
  ease_ = e;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  // Zero means one pass, and a negative count repeats without end.
  loops_ = loops == 0 ? 1 : loops;
  loopType_ = type;
  return *this;
}
Tween& Tween::SetDelay(float s) {
  delay_ = std::max(0.0f, s);
  return *this;
}
Tween& Tween::SetUpdate(UpdateType type, bool ignoreTimeScale) {
  updateType_ = type;
  ignoreTimeScale_ = ignoreTimeScale;
  return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  ignoreTimeScale_ = ignoreTimeScale;
  return *this;
}
Tween& Tween::SetTarget(Object* target) {
  target_ = target;
  // Remembered separately, because a destroyed target also reads as null and Step must tell that
  // apart from a tween that never had one.
  hasTarget_ = target != nullptr;
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  onUpdate_ = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  onComplete_ = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  onKill_ = std::move(f);
  return *this;
}
Tween& Tween::SetId(int id) {
  id_ = id;
  return *this;
}

void Tween::ApplyAt(float position, int loopIndex) {
  // A zero duration counts as the end, which avoids dividing by zero.
  float t = duration_ > 0 ? position / duration_ : 1.0f;
  bool backwards = loopType_ == LoopType::Yoyo && (loopIndex % 2 == 1);
  // Time is mirrored before easing, so the way back retraces the same curve. A Yoyo tween with two
  // loops therefore ends at its start value.
  if (backwards) t = 1 - t;
  if (apply_) apply_(Evaluate(ease_, t), false);
  if (onUpdate_) onUpdate_();
}

void Tween::Finish() {
  // Both flags are set before the callbacks, so a Kill or Complete called from inside them returns
  // at once and does not run them again.
  completed_ = true;
  killed_ = true;
  if (onComplete_) onComplete_();
  if (onKill_) onKill_();
}

bool Tween::Step(float dt) {
  if (killed_) return false;
  if (hasTarget_ && !target_) {  // target destroyed: the tween dies silently
    killed_ = true;
    return false;
  }
  if (delayElapsed_ < delay_) {
    delayElapsed_ += dt;
    if (delayElapsed_ < delay_) return true;
    // Time left over after the delay goes into the animation: with a delay of 0.5, 0.4 elapsed and
    // a step of 0.2, the tween starts 0.1 in.
    dt = delayElapsed_ - delay_;
  }
  if (!started_) {
    started_ = true;
    // Runs after the delay and before the first apply, so the start value is the one in force when
    // motion begins.
    if (onStart_) onStart_();
  }
  elapsed_ += dt;
  // Float frame deltas: sixty steps of 1/60 s must finish a one-second tween.
  if (duration_ > 0 && elapsed_ < duration_ && duration_ - elapsed_ < 1e-5f) elapsed_ = duration_;
  bool endless = loops_ < 0;
  if (duration_ <= 0) {
    // Nothing to interpolate: land on the end at once (endless zero-length tweens end too).
    loopIndex_ = endless ? 0 : loops_ - 1;
    ApplyAt(duration_, loopIndex_);
    Finish();
    return false;
  }
  // One large step can cross several loops. With duration 1, three loops and 2.5 elapsed, two
  // passes leave loop index 2 at 0.5. The last loop is not wrapped, so it can finish below.
  while (elapsed_ >= duration_ && (endless || loopIndex_ < loops_ - 1)) {
    elapsed_ -= duration_;
    ++loopIndex_;
    // Called once per boundary crossed, so that the range has moved on by the right number of
    // loops before the next value is applied.
    if (loopType_ == LoopType::Incremental && apply_) apply_(1.0f, true);
  }
  if (!endless && loopIndex_ >= loops_ - 1 && elapsed_ >= duration_) {
    // Drops the overshoot so that the last value applied is exactly the end of the loop.
    elapsed_ = duration_;
    ApplyAt(duration_, loopIndex_);
    Finish();
    return false;
  }
  ApplyAt(elapsed_, loopIndex_);
  // The setter or the update callback may have killed the tween during ApplyAt.
  return !killed_;
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) {
    Complete();
    return;
  }
  killed_ = true;
  if (onKill_) onKill_();
}

void Tween::Complete() {
  if (killed_) return;
  // A tween completed before its first step still has to capture its start value, or the apply
  // callback would blend from an unset one.
  if (!started_) {
    started_ = true;
    if (onStart_) onStart_();
  }
  // An endless tween has no last loop, so it ends at the end of the current one.
  int last = loops_ < 0 ? loopIndex_ : loops_ - 1;
  loopIndex_ = last;
  elapsed_ = duration_;
  ApplyAt(duration_, last);
  Finish();
}

TweenPtr TweenManager::Add(TweenPtr t) {
  tweens_.push_back(t);
  return t;
}

void TweenManager::Update(UpdateType type, float scaledDelta, float unscaledDelta) {
  // Index loop over a growing list: tweens created by callbacks start next update.
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // Holding a copy keeps the tween alive during its own callbacks, and stays valid if a callback
    // adds a tween and the list reallocates.
    TweenPtr t = tweens_[i];
    if (!t->IsActive() || t->updateType() != type) continue;
    float dt = t->ignoresTimeScale() ? unscaledDelta : scaledDelta;
    try {
      t->Step(dt);
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in a tween callback: ") + e.what());
      // Ends the tween that threw, so it does not fail again on each update, and lets the rest of
      // the list go on.
      t->Kill();
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return !t->IsActive(); }),
                tweens_.end());
}

// Passes the same delta twice, so ignoring the time scale makes no difference to manual tweens.
void TweenManager::ManualUpdate(float dt) { Update(UpdateType::Manual, dt, dt); }

int TweenManager::Kill(const Object* target, bool complete) {
  int n = 0;
  // Callbacks may add tweens while this runs. The copy keeps the iteration valid and later shows
  // which tweens are new.
  auto copy = tweens_;
  for (auto& t : copy)
    if (t->IsActive() && t->hasTarget() && t->target() == target) {
      t->Kill(complete);
      ++n;
    }
  // A completion that starts the next step of a chain on the same target (a pop-in that swells
  // and then settles) must not leave that step running: the chain ends where it was sent.
  if (complete)
    for (auto& t : std::vector<TweenPtr>(tweens_))
      if (t->IsActive() && t->hasTarget() && t->target() == target &&
          std::find(copy.begin(), copy.end(), t) == copy.end())
        t->Kill();
  // Counts the tweens found at the start; follow-up tweens stopped by the second pass are not
  // included.
  return n;
}

int TweenManager::Complete(const Object* target) { return Kill(target, true); }

int TweenManager::KillAll(bool complete) {
  int n = 0;
  auto copy = tweens_;
  for (auto& t : copy)
    if (t->IsActive()) {
      t->Kill(complete);
      ++n;
    }
  tweens_.clear();
  return n;
}

size_t TweenManager::ActiveCount() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->IsActive(); }));
}

namespace Tweens {

namespace {
TweenPtr Register(TweenPtr t) {
  // Without a current Runtime the tween is still returned, but nothing here steps it.
  if (Runtime* r = Runtime::Current()) r->tweens().Add(t);
  return t;
}

// Works for types with +, - and scaling by a float. The two callbacks share one Range: the first
// fills it when the tween starts, the second reads it. If the value is 4 at the start and the end
// is 10, delta is 6 and k = 0.5 sets 7.
template <class T>
TweenPtr Make(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  struct Range {
    T start{};
    T delta{};
  };
  auto range = std::make_shared<Range>();
  auto t = std::make_shared<Tween>(
      duration,
      [range, get = std::move(get), end] {
        range->start = get();
        range->delta = end - range->start;
      },
      [range, set = std::move(set)](float k, bool incremental) {
        // Incremental loops carry the whole range on by one step each loop.
        if (incremental)
          range->start = range->start + range->delta;
        else
          set(range->start + range->delta * k);
      });
  return Register(t);
}
}  // namespace

TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float d) {
  return Make<float>(std::move(get), std::move(set), end, d);
}
TweenPtr To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float d) {
  return Make<Vector2>(std::move(get), std::move(set), end, d);
}
TweenPtr To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float d) {
  return Make<Vector3>(std::move(get), std::move(set), end, d);
}
TweenPtr To(std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
  auto start = std::make_shared<Color>();
  auto t = std::make_shared<Tween>(
      d, [start, get] { *start = get(); },
      [start, set, end](float k, bool incremental) {
        // Incremental calls are ignored, so each loop blends over the same colours.
        if (!incremental)
          set(Color(start->r + (end.r - start->r) * k, start->g + (end.g - start->g) * k,
                    start->b + (end.b - start->b) * k, start->a + (end.a - start->a) * k));
      });
  return Register(t);
}
TweenPtr To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float d) {
  auto start = std::make_shared<Quaternion>();
  auto t = std::make_shared<Tween>(
      d, [start, get] { *start = get(); },
      [start, set, end](float k, bool incremental) {
        // Slerp takes the shorter arc and keeps the result a unit rotation, which blending the
        // four components separately would not.
        if (!incremental) set(glm::slerp(*start, end, k));
      });
  return Register(t);
}

TweenPtr Float(float from, float to, float duration, std::function<void(float)> set) {
  // Needs no start callback, because both ends are known when the tween is created.
  auto t = std::make_shared<Tween>(duration, nullptr, [from, to, set](float k, bool incremental) {
    if (!incremental) set(from + (to - from) * k);
  });
  return Register(t);
}

TweenPtr Scale(Transform* tr, const Vector3& end, float d) {
  // The callbacks hold the object, not the Transform pointer, so they can test it before reaching
  // the Transform stored inside it.
  Ref<SceneObject> obj = tr->gameObject();
  auto t = To([obj] { return obj ? obj->transform().localScale() : Vector3(1); },
              [obj](Vector3 v) { if (obj) obj->transform().SetLocalScale(v); }, end, d);
  // Lets Step end the tween once the object is destroyed, and lets TweenManager::Kill find it by
  // the scene object.
  t->SetTarget(tr->gameObject());
  return t;
}
TweenPtr Scale(Transform* tr, float end, float d) { return Scale(tr, Vector3(end), d); }

TweenPtr LocalRotate(Transform* tr, const Quaternion& end, float d) {
  Ref<SceneObject> obj = tr->gameObject();
  auto t = To([obj] { return obj ? obj->transform().localRotation() : Quaternion(1, 0, 0, 0); },
              [obj](Quaternion q) { if (obj) obj->transform().SetLocalRotation(q); }, end, d);
  t->SetTarget(tr->gameObject());
  return t;
}
// The angles become one orientation, so the path taken is not the angle given: from no rotation,
// 270 degrees about an axis is reached by turning 90 degrees the other way.
TweenPtr LocalRotate(Transform* tr, const Vector3& endEuler, float d) {
  return LocalRotate(tr, math::Euler(endEuler), d);
}

// SetPosition converts through the parent at each step, so the end stays a world point even if the
// parent moves meanwhile. LocalMove's end moves along with the parent.
TweenPtr Move(Transform* tr, const Vector3& end, float d) {
  Ref<SceneObject> obj = tr->gameObject();
  auto t = To([obj] { return obj ? obj->transform().position() : Vector3(0); },
              [obj](Vector3 v) { if (obj) obj->transform().SetPosition(v); }, end, d);
  t->SetTarget(tr->gameObject());
  return t;
}
TweenPtr LocalMove(Transform* tr, const Vector3& end, float d) {
  Ref<SceneObject> obj = tr->gameObject();
  auto t = To([obj] { return obj ? obj->transform().localPosition() : Vector3(0); },
              [obj](Vector3 v) { if (obj) obj->transform().SetLocalPosition(v); }, end, d);
  t->SetTarget(tr->gameObject());
  return t;
}

}  // namespace Tweens
}  // namespace engine
