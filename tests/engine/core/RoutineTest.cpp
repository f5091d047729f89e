/*
 * Checks when coroutine routines start, resume and end. Host supplies the routines and logs each
 * stage they reach, while the fixture creates the host and steps one frame, so tests begin with
 * the frame counter at 1. Starting a routine runs it up to its first wait, and stepping frames
 * then drives it on. The later tests cover what ends a routine early: its handle, its owner being
 * disabled or destroyed, or an exception.
 */
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Behaviour {
 public:
  std::vector<std::string> log;
  // Logs once before the wait and once after it, with the frame number at resumption, so a test
  // can read off exactly when the wait ended.
  Routine Steps(WaitKind kind, float seconds = 0) {
    log.push_back("first");
    switch (kind) {
      case WaitKind::NextFrame: co_await NextFrame(); break;
      case WaitKind::EndOfFrame: co_await EndOfFrame(); break;
      case WaitKind::PhysicsStep: co_await NextPhysicsStep(); break;
      case WaitKind::GameSeconds: co_await WaitSeconds(seconds); break;
      case WaitKind::RealSeconds: co_await WaitRealSeconds(seconds); break;
      default: break;
    }
    log.push_back("after@" + std::to_string(Time::frameCount()));
  }
  Routine Child() {
    log.push_back("child start");
    co_await NextFrame();
    log.push_back("child end");
  }
  Routine Parent() {
    log.push_back("parent start");
    co_await Child();
    log.push_back("parent end");
  }
  // Never returns, so it can only be ended from outside; the number of ticks tells how often it
  // was resumed.
  Routine Forever() {
    while (true) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
};

class RoutineTest : public testsupport::EngineFixture {
 protected:
  Host* host = nullptr;
  void SetUp() override {
    EngineFixture::SetUp();
    fps = 50;  // one physics step a frame
    host = CreateObject("host")->AddComponent<Host>();
    StepFrame();  // frame 1
  }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
  host->StartRoutine(host->Steps(WaitKind::NextFrame));
  EXPECT_EQ(host->log, (std::vector<std::string>{"first"}));
}

struct WaitCase {
  const char* name;
  WaitKind kind;
  float seconds;
  float timeScale;
  long resumeFrame;  // started during frame 1's aftermath; frames step from 2
};

TEST_F(RoutineTest, EveryAwaitableResumesWhenItShould) {
  // At 50 fps a frame lasts 0.02 s, so 0.1 s takes 5 frames and a wait begun after frame 1 ends in
  // frame 6. At half time scale a frame brings only 0.01 s of game time, hence 10 frames and frame
  // 11.
  const WaitCase cases[] = {
      {"next frame", WaitKind::NextFrame, 0, 1, 2},
      {"end of frame", WaitKind::EndOfFrame, 0, 1, 2},
      {"physics step", WaitKind::PhysicsStep, 0, 1, 2},
      {"game seconds", WaitKind::GameSeconds, 0.1f, 1, 6},
      {"game seconds slowed", WaitKind::GameSeconds, 0.1f, 0.5f, 11},
      {"real seconds ignore the time scale", WaitKind::RealSeconds, 0.1f, 0.5f, 6},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old runtime is destroyed before the new one is built, so the two never coexist. A new
    // one per case makes the frame numbers start over, and the old host pointer is dead until it
    // is replaced below.
    runtime_.reset();
    runtime_ = std::make_unique<Runtime>();
    host = CreateObject("host")->AddComponent<Host>();
    StepFrame();
    Time::SetTimeScale(c.timeScale);
    host->StartRoutine(host->Steps(c.kind, c.seconds));
    // The limit of 30 frames makes a wait that never ends fail the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 30 && host->log.size() < 2; ++i) StepFrame();
    ASSERT_EQ(host->log.size(), 2u);
    EXPECT_EQ(host->log[1], "after@" + std::to_string(c.resumeFrame));
  }
}

TEST_F(RoutineTest, ConditionIsCheckedOnceAFrameAfterUpdate) {
  bool go = false;
  int checks = 0;
  struct Local {
    // A static function taking pointers, because a coroutine keeps copies of its parameters,
    // whereas the captures of a coroutine lambda die with the lambda object. The pointed-to locals
    // must outlive the routine.
    static Routine Wait(bool* go, int* checks, bool* done) {
      co_await WaitUntil([=] {
        ++*checks;
        return *go;
      });
      *done = true;
    }
  };
  bool done = false;
  host->StartRoutine(Local::Wait(&go, &checks, &done));
  StepFrames(3);
  // Three frames give three checks, so none was made inside StartRoutine itself.
  EXPECT_EQ(checks, 3);
  go = true;
  StepFrame();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToItsEnd) {
  host->StartRoutine(host->Parent());
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "child start"}));
  StepFrame();
  // The parent resumes in the same frame in which its child ends, without waiting for another one.
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
  EXPECT_EQ(runtime().routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwnerOrByHandle) {
  RoutineHandle h = host->StartRoutine(host->Forever());
  StepFrames(2);
  // One tick from the start call plus one for each of the two frames.
  EXPECT_EQ(host->log.size(), 3u);
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  StepFrames(2);
  EXPECT_EQ(host->log.size(), 3u);

  host->StartRoutine(host->Forever());
  host->SetEnabled(false);  // disabling stops them
  StepFrames(2);
  // The second routine adds only the tick from its start call, 3 + 1 = 4, before disabling ends
  // it.
  EXPECT_EQ(host->log.size(), 4u);
  host->SetEnabled(true);

  RoutineHandle again = host->StartRoutine(host->Forever());
  // After the next frame host points to a destroyed object and must not be used; the handle can
  // still be asked.
  Destroy(host->gameObject());
  StepFrames(2);
  EXPECT_FALSE(again.IsRunning());
  EXPECT_EQ(runtime().routines().Count(), 0u);
}

TEST_F(RoutineTest, AnInactiveBehaviourStartsNothing) {
  host->gameObject()->SetActive(false);
  RoutineHandle h = host->StartRoutine(host->Forever());
  EXPECT_FALSE(h.IsRunning());
  // Calling Forever only creates the coroutine; its body does not run until it is started, so
  // nothing is logged.
  EXPECT_TRUE(host->log.empty());
  EXPECT_EQ(errorCount(), 1);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  host->StartRoutine(host->Throws());
  host->StartRoutine(host->Forever());
  StepFrames(2);
  EXPECT_TRUE(Logged("Exception in a routine of Host on 'host': routine broke"));
  EXPECT_EQ(runtime().routines().Count(), 1u);
}

}  // namespace
