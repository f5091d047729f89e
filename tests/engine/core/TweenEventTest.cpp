/*
 * Checks tween timing, easing, looping and completion, and how an event behaves when its listeners
 * change during a raise. The tween tests start tweens on values or transforms, step simulated time
 * and compare the values reached with those worked out from duration and time scale. The event
 * test needs no runtime: its counters write to a local log while adding and removing each other.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class TweenTest : public testsupport::EngineFixture {};

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScale) {
  float scaled = 0, real = 0;
  Tweens::Float(0, 1, 1.0f, [&](float v) { scaled = v; })->SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on real time; the one above follows the time scale and moves
  // half as fast here.
  Tweens::Float(0, 1, 1.0f, [&](float v) { real = v; })->SetEase(Ease::Linear).SetUpdate(true);
  Time::SetTimeScale(0.5f);
  StepSeconds(0.5f);
  EXPECT_NEAR(scaled, 0.25f, 1e-3);
  EXPECT_NEAR(real, 0.5f, 1e-3);
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(real, 1.0f);
  EXPECT_NEAR(scaled, 0.5f, 1e-3);
}

TEST_F(TweenTest, EaseLoopsCompletionAndTargets) {
  SceneObject* obj = CreateObject("o");
  int completes = 0;
  Tweens::Scale(&obj->transform(), 2.0f, 0.5f)->OnComplete([&] { ++completes; });
  StepSeconds(0.25f);
  Vector3 mid = obj->transform().localScale();
  // Halfway through, out-quad has covered 1 - 0.5 * 0.5 = 0.75 of the way, so a scale going from 1
  // to 2 is near 1.75.
  EXPECT_NEAR(mid.x, 1 + Evaluate(Ease::OutQuad, 0.5f), 0.03f);  // out-quad by default
  StepSeconds(0.3f);
  EXPECT_EQ(obj->transform().localScale(), Vector3(2));
  EXPECT_EQ(completes, 1);

  // Yoyo: there and back; the second loop ends where it began.
  float v = 0;
  Tweens::Float(0, 10, 0.2f, [&](float x) { v = x; })->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  StepSeconds(0.3f);
  // Each loop takes 0.2 s, so at 0.3 s the value is halfway back from 10.
  EXPECT_NEAR(v, 5, 0.2f);
  StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(v, 0);

  // A tween on a destroyed target dies without completing; Kill(target, complete) completes.
  SceneObject* gone = CreateObject("gone");
  bool completed = false;
  Tweens::Scale(&gone->transform(), 3.0f, 1.0f)->OnComplete([&] { completed = true; });
  Destroy(gone);
  // Longer than the tween's 1 s, so it would have completed by now had its target lived.
  StepSeconds(1.5f);
  EXPECT_FALSE(completed);
  Tweens::Scale(&obj->transform(), 5.0f, 10.0f)->OnComplete([&] { completed = true; });
  // Tweens are found by the object although they were started on its transform; completing jumps
  // the scale straight to 5, far ahead of the 10 s duration.
  EXPECT_EQ(runtime().tweens().Kill(obj, true), 1);
  EXPECT_TRUE(completed);
  EXPECT_EQ(obj->transform().localScale(), Vector3(5));
}

TEST_F(TweenTest, CompletingATargetStopsTheStepsItsCompletionsStart) {
  SceneObject* obj = CreateObject("o");
  SceneObject* other = CreateObject("other");
  bool chainEnded = false;
  // Two steps on one target, the second started when the first completes; and a tween on
  // another object started by the same completion.
  Tweens::Scale(&obj->transform(), 2.0f, 1.0f)->OnComplete([&] {
    Tweens::Scale(&obj->transform(), 3.0f, 1.0f)->OnComplete([&] { chainEnded = true; });
    Tweens::Scale(&other->transform(), 4.0f, 1.0f);
  });
  StepSeconds(0.5f);
  // Finishing the running step calls its completion, which starts a new step on obj and a tween on
  // other. The new step is stopped without completing and is not counted, while the tween on other
  // runs on.
  EXPECT_EQ(runtime().tweens().Complete(obj), 1);
  EXPECT_EQ(obj->transform().localScale(), Vector3(2));  // the end of the step it was in
  StepSeconds(2.0f);
  EXPECT_EQ(obj->transform().localScale(), Vector3(2));
  EXPECT_FALSE(chainEnded);
  EXPECT_EQ(other->transform().localScale(), Vector3(4));
  EXPECT_EQ(runtime().tweens().ActiveCount(), 0u);
}

struct Counter {
  std::vector<std::string>* log;
  std::string name;
  Event<int>* ev = nullptr;
  Counter* toAdd = nullptr;
  void On(int v) {
    log->push_back(name + std::to_string(v));
    if (ev) {
      ev->Remove(this, &Counter::On);  // removing itself mid-raise
      // Reached at most once per registration, since the listener has just removed itself.
      if (toAdd) ev->Add(toAdd, &Counter::On);
    }
  }
};

TEST(EventTest, ARaiseRunsTheListAsItWasWhenItBegan) {
  std::vector<std::string> log;
  Event<int> ev;
  Counter late{&log, "late"};
  Counter a{&log, "a", &ev, &late};
  Counter b{&log, "b"};
  ev.Add(&a, &Counter::On);
  ev.Add(&b, &Counter::On);
  ev.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  ev.Raise(2);
  // The changes made during the first raise show only now: a is gone, and late runs after b
  // because it was added last.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "late2"}));
}

}  // namespace
