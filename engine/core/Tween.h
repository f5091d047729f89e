// Value tweens. A tween moves a value from where it is when the tween starts (after its delay) to
// an end value over a duration, eased (out-quad unless told otherwise), on game time or on real
// time, in the normal, late, fixed or manual update. A tween tied to a target object dies
// with it. Kill or complete every tween of a target through the TweenManager.
//
//   Tweens::Scale(transform, {1, 1, 1}, 0.3f)->SetEase(Ease::OutBack).OnComplete([] { ... });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Transform;

enum class Ease {
  Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce
};
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateType { Normal, Late, Fixed, Manual };

class Tween {
 public:
  Tween(float duration, std::function<void()> onStart, std::function<void(float, bool)> apply);

  Tween& SetEase(Ease e);
  // loops: -1 endless. Yoyo plays every second loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  Tween& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
  Tween& SetUpdate(bool ignoreTimeScale);  // keeps the update type
  Tween& SetTarget(Object* target);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);
  Tween& SetId(int id);

  void Kill(bool complete = false);
  void Complete();
  bool IsActive() const { return !killed_; }
  bool IsComplete() const { return completed_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }
  int CompletedLoops() const { return loopIndex_; }
  UpdateType updateType() const { return updateType_; }
  bool ignoresTimeScale() const { return ignoreTimeScale_; }
  Object* target() const { return target_.Get(); }
  bool hasTarget() const { return hasTarget_; }
  int id() const { return id_; }

  // Advances by dt (seconds); returns false once the tween is dead.
  bool Step(float dt);

 private:
  void ApplyAt(float position, int loopIndex);
  void Finish();

  float duration_;
  float delay_ = 0;
  float delayElapsed_ = 0;
  float elapsed_ = 0;
  int loops_ = 1;
  int loopIndex_ = 0;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  UpdateType updateType_ = UpdateType::Normal;
  bool ignoreTimeScale_ = false;
  bool started_ = false;
  bool killed_ = false;
  bool completed_ = false;
  bool hasTarget_ = false;
  int id_ = 0;
  Ref<Object> target_;
  std::function<void()> onStart_;
  std::function<void(float, bool)> apply_;  // eased progress, and whether this is an incremental loop step
  std::function<void()> onUpdate_, onComplete_, onKill_;
};

using TweenPtr = std::shared_ptr<Tween>;

class TweenManager {
 public:
  TweenPtr Add(TweenPtr t);
  void Update(UpdateType type, float scaledDelta, float unscaledDelta);
  void ManualUpdate(float dt);
  // Every tween whose target is `target`. Completing sends each to its end and runs its
  // completion; tweens on the same target that those completions start are killed, so a chain
  // of steps stops at the end of the step it was in. Returns the tweens killed or completed
  // (not counting those follow-ups).
  int Kill(const Object* target, bool complete = false);
  int Complete(const Object* target);
  int KillAll(bool complete = false);
  size_t ActiveCount() const;

 private:
  std::vector<TweenPtr> tweens_;
};

namespace Tweens {
// From the current value (read when the tween starts) to `end`.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenPtr To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration);
TweenPtr To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
TweenPtr To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
TweenPtr To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end, float duration);
// A float from `from` to `to`, handed to `set` (a tween with no target object).
TweenPtr Float(float from, float to, float duration, std::function<void(float)> set);

TweenPtr Scale(Transform* t, const Vector3& end, float duration);
TweenPtr Scale(Transform* t, float end, float duration);
TweenPtr LocalRotate(Transform* t, const Vector3& endEulerDegrees, float duration);
TweenPtr LocalRotate(Transform* t, const Quaternion& end, float duration);
TweenPtr Move(Transform* t, const Vector3& end, float duration);
TweenPtr LocalMove(Transform* t, const Vector3& end, float duration);
}  // namespace Tweens

}  // namespace engine
