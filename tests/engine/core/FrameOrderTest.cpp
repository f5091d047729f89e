/*
 * Pins down the order in which the engine calls a behaviour's callbacks during a frame, and how
 * spawning, destruction, inactive objects and exceptions affect it. Recorder appends entries such
 * as "a.Start" to the shared g_calls list, and the tests compare or search that list after
 * stepping frames. The list is global, so the fixture empties it before each test, and a test
 * clears it again wherever setup calls would get in the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Tween.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Behaviour {
 public:
  std::string id = "r";
  Behaviour* spawnOnStart = nullptr;
  bool spawnInUpdate = false;
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
  void Update() override {
    g_calls.push_back(id + ".Update");
    // Resetting the flag limits this to one spawn; otherwise every later Update would create
    // another "late".
    if (spawnInUpdate) {
      spawnInUpdate = false;
      auto* late = CreateObject("late")->AddComponent<Recorder>();
      // AddComponent has already run Awake and OnEnable by now, so those two calls are logged
      // under the default id "r".
      late->id = "late";
    }
  }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class Thrower : public Behaviour {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

class FrameOrderTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    g_calls.clear();
    fps = 50;  // one physics step per frame at the 0.02 s fixed step
  }
};

TEST_F(FrameOrderTest, CallbacksRunInTheDocumentedOrder) {
  auto* r = CreateObject("a")->AddComponent<Recorder>();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));  // before AddComponent returns
  r->id = "a";
  g_calls.clear();
  StepFrame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(FrameOrderTest, BehaviourCreatedInUpdateStartsNextFrame) {
  auto* r = CreateObject("a")->AddComponent<Recorder>();
  r->id = "a";
  r->spawnInUpdate = true;
  StepFrame();
  // Drops the frame that did the spawning, so that only the second frame is compared.
  g_calls.clear();
  StepFrame();
  // late.Start comes before any FixedUpdate of this frame, and within each phase the older
  // behaviour runs first.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Start", "a.FixedUpdate", "late.FixedUpdate", "a.Update",
                                               "late.Update", "a.LateUpdate", "late.LateUpdate"}));
}

TEST_F(FrameOrderTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesRefs) {
  auto* obj = CreateObject("a");
  auto* r = obj->AddComponent<Recorder>();
  r->id = "a";
  Ref<Recorder> ref = r;
  Ref<SceneObject> objRef = obj;
  Destroy(obj);
  Destroy(obj);  // harmless twice
  EXPECT_TRUE(ref);  // still there until the end of the frame
  // Cleared after Destroy, so the calls expected below can only have come from StepFrame; a
  // callback run inside Destroy would be lost and fail the test.
  g_calls.clear();
  StepFrame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objRef);
  // Marked objects take no part in the frame they were destroyed in.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(FrameOrderTest, DestroyImmediateRunsCallbacksAtOnceChildrenIncluded) {
  auto* parent = CreateObject("p");
  auto* child = CreateObject("c", &parent->transform());
  auto* pr = parent->AddComponent<Recorder>();
  pr->id = "p";
  auto* cr = child->AddComponent<Recorder>();
  cr->id = "c";
  Ref<Recorder> childRef = cr;
  g_calls.clear();
  DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  // The whole tree is disabled, parent first, before anything in it gets OnDestroy.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
}

TEST_F(FrameOrderTest, InactiveObjectDefersAwakeUntilActivated) {
  auto* obj = CreateObject("a");
  // Must come before AddComponent, which on an active object would run Awake at once.
  obj->SetActive(false);
  auto* r = obj->AddComponent<Recorder>();
  r->id = "a";
  EXPECT_TRUE(g_calls.empty());
  StepFrame();
  EXPECT_TRUE(g_calls.empty());
  obj->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(FrameOrderTest, ExceptionInCallbackIsLoggedAndTheFrameGoesOn) {
  // Created first, so its throw comes before the good object's Update in the same phase.
  auto* t = CreateObject("bad object")->AddComponent<Thrower>();
  auto* r = CreateObject("good")->AddComponent<Recorder>();
  r->id = "good";
  StepFrames(2);
  EXPECT_EQ(t->updates, 2);
  // One error per throw: the behaviour stays enabled after the first and throws again in the
  // second frame.
  EXPECT_EQ(errorCount(), 2);
  EXPECT_TRUE(Logged("Exception in Thrower.Update on 'bad object': boom"));
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "good.LateUpdate"), g_calls.end());
}

}  // namespace
