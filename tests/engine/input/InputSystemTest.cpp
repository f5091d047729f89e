// Keys and pointers through the input system: what a behaviour sees in the frames after raw
// events are queued.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/support/EngineFixture.h"

using engine::Input;
using engine::InputSystem;
using engine::KeyCode;
using engine::Vector2;

namespace {

// Records what Update saw for one key, frame by frame.
class KeyProbe : public engine::Behaviour {
 public:
  // Tests may change it before a step; each entry in the list then records the key set at that
  // time.
  KeyCode key = KeyCode::W;
  struct Seen {
    bool down, held, up;
  };
  std::vector<Seen> frames;

 protected:
  // The order of the three values must follow the fields of Seen: down, held, up.
  void Update() override { frames.push_back({Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)}); }
};

class InputSystemTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    input = &runtime().Module<InputSystem>();
    // Every test starts with a probe in the scene, so the number of its entries equals the number
    // of frames stepped.
    probe = runtime().CreateObject("Probe")->AddComponent<KeyProbe>();
  }
  InputSystem* input = nullptr;
  KeyProbe* probe = nullptr;
};

TEST_F(InputSystemTest, KeyIsDownForOneFrameHeldUntilReleasedUpForOneFrame) {
  // An idle frame first, so that row 0 shows the state before any event. With three frames held
  // and two after the release that makes 1 + 3 + 2 = 6.
  StepFrame();
  input->QueueKeyDown(KeyCode::W);
  StepFrames(3);
  input->QueueKeyUp(KeyCode::W);
  StepFrames(2);
  ASSERT_EQ(probe->frames.size(), 6u);
  // One row per frame: idle, pressed, held, held, released, idle. In the release frame the key is
  // already no longer held.
  struct {
    bool down, held, up;
  } expected[] = {{false, false, false}, {true, true, false}, {false, true, false},
                  {false, true, false},  {false, false, true}, {false, false, false}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(probe->frames[i].down, expected[i].down);
    EXPECT_EQ(probe->frames[i].held, expected[i].held);
    EXPECT_EQ(probe->frames[i].up, expected[i].up);
  }
}

TEST_F(InputSystemTest, TapInsideOneFrameIsBothDownAndUpButNotHeld) {
  input->QueueKeyDown(KeyCode::Space);
  // Press and release arrive before the same step. Both edges must survive, or a quick tap would
  // be lost on a slow frame; the held state is the final one, released.
  input->QueueKeyUp(KeyCode::Space);
  probe->key = KeyCode::Space;
  StepFrame();
  ASSERT_EQ(probe->frames.size(), 1u);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_FALSE(probe->frames[0].held);
  EXPECT_TRUE(probe->frames[0].up);
}

TEST_F(InputSystemTest, KeyRepeatWhileHeldIsNotANewPress) {
  input->QueueKeyDown(KeyCode::W);
  StepFrame();
  // A second press without a release between, as the platform sends while a key stays down.
  input->QueueKeyDown(KeyCode::W);
  StepFrame();
  EXPECT_FALSE(probe->frames.back().down);
  EXPECT_TRUE(probe->frames.back().held);
}

TEST_F(InputSystemTest, EventQueuedDuringAFrameTakesEffectNextFrame) {
  // Queues a key from inside Update in the first frame only. The input state must stay fixed
  // during a frame, or behaviours would see different keys depending on the order they run in.
  struct Queuer : engine::Behaviour {
    void Update() override {
      if (engine::Runtime::Current()->time().frameCount == 1) engine::Runtime::Current()->Module<InputSystem>().QueueKeyDown(KeyCode::W);
    }
  };
  // Created before the probe, so it queues before the probe reads in the same frame.
  engine::DestroyImmediate(probe->gameObject());
  runtime().CreateObject("Queuer")->AddComponent<Queuer>();
  // The fixture's pointer went stale with the destroyed object, so it is set to the new probe.
  probe = runtime().CreateObject("Probe")->AddComponent<KeyProbe>();
  StepFrames(2);
  ASSERT_EQ(probe->frames.size(), 2u);
  EXPECT_FALSE(probe->frames[0].down);
  EXPECT_TRUE(probe->frames[1].down);
}

TEST_F(InputSystemTest, KeysByNameAndUnknownNameIsAnError) {
  input->QueueKeyDown(KeyCode::LeftShift);
  input->QueueKeyDown(KeyCode::A);
  StepFrame();
  EXPECT_TRUE(Input::GetKey("left shift"));
  EXPECT_TRUE(Input::GetKeyDown("a"));
  EXPECT_FALSE(Input::GetKeyDown("b"));
  // Checked before the bad name, so the single error counted afterwards can only come from it. A
  // known key that is not pressed, such as "b", is no error.
  EXPECT_EQ(errorCount(), 0);
  EXPECT_FALSE(Input::GetKey("hyperspace"));
  EXPECT_EQ(errorCount(), 1);
}

TEST_F(InputSystemTest, MouseIsPointerZeroWithButtonStatesAndPosition) {
  // A move without a press already sets the mouse position, but no button.
  input->QueuePointerMove(0, {10, 20});
  StepFrame();
  EXPECT_EQ(Input::mousePosition(), Vector2(10, 20));
  EXPECT_FALSE(Input::GetMouseButton(0));
  input->QueuePointerDown(0, {30, 40});
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  StepFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  // The release carries its own position, which becomes the mouse position although no move was
  // queued.
  input->QueuePointerUp(0, {35, 45});
  StepFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(35, 45));
  EXPECT_EQ(Input::touchCount(), 0);  // the mouse is no finger
}

TEST_F(InputSystemTest, TwoFingersAreTwoPointersThroughTheirPhases) {
  input->QueuePointerDown(1, {100, 100});
  input->QueuePointerDown(2, {200, 200});
  StepFrame();
  auto t = Input::touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].fingerId, 1);
  EXPECT_EQ(t[1].fingerId, 2);
  EXPECT_EQ(t[0].phase, engine::TouchPhase::Began);

  input->QueuePointerMove(2, {210, 190});
  StepFrame();
  t = Input::touches();
  ASSERT_EQ(t.size(), 2u);
  // Finger 1 had no event in this frame, so it goes from Began to Stationary by itself.
  EXPECT_EQ(t[0].phase, engine::TouchPhase::Stationary);
  EXPECT_EQ(t[1].phase, engine::TouchPhase::Moved);
  // The way since the last frame: (210, 190) - (200, 200) = (10, -10). The press position stays
  // where the finger first landed.
  EXPECT_EQ(t[1].deltaPosition, Vector2(10, -10));
  EXPECT_EQ(t[1].pressPosition, Vector2(200, 200));

  input->QueuePointerUp(1, {100, 100});
  StepFrame();
  t = Input::touches();
  // A lifted finger stays in the list for one more frame so that its end can be seen; only the
  // frame after drops it.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, engine::TouchPhase::Ended);
  StepFrame();
  t = Input::touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].fingerId, 2);
}

TEST_F(InputSystemTest, FrameEventsKeepArrivalOrderAndDropOrphans) {
  input->QueuePointerUp(3, {0, 0});    // never pressed
  input->QueuePointerMove(3, {0, 0});  // a finger that does not touch
  input->QueuePointerDown(3, {1, 1});
  input->QueuePointerMove(3, {2, 2});
  input->QueuePointerUp(3, {3, 3});
  StepFrame();
  const auto& ev = input->pointerEvents();
  // Five events went in. The release and the move before the press belong to no touch and are
  // dropped, and the other three keep their order.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].type, engine::PointerEventType::Down);
  EXPECT_EQ(ev[1].type, engine::PointerEventType::Move);
  EXPECT_EQ(ev[2].type, engine::PointerEventType::Up);
  EXPECT_EQ(ev[2].position, Vector2(3, 3));
  StepFrame();
  // The list holds the events of one frame only, so a frame without input clears it.
  EXPECT_TRUE(input->pointerEvents().empty());
}

TEST_F(InputSystemTest, ReleaseAllLiftsEverythingHeld) {
  input->QueueKeyDown(KeyCode::W);
  input->QueuePointerDown(0, {5, 5});
  input->QueuePointerDown(4, {6, 6});
  StepFrame();
  // One call covers the key, the mouse button and the finger, and each of them must show its
  // normal release.
  input->QueueReleaseAll();
  StepFrame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The mouse does not count as a touch, and the lifted finger is still listed in its last frame,
  // hence one.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::touches()[0].phase, engine::TouchPhase::Ended);
}

TEST_F(InputSystemTest, ReferencePixelsMapByFractionOfTheWindow) {
  input->SetScreenSize(540, 960);
  // Each axis is scaled by itself: 540 / 1080 × 540 = 270 and 960 / 1920 × 960 = 480.
  EXPECT_EQ(input->ReferenceToWindow({540, 960}, {1080, 1920}), Vector2(270, 480));
  input->SetScreenSize(1000, 1000);
  // A window of another shape stretches the mapping instead of adding borders: the right edge,
  // 1080 / 1080 × 1000, lands on 1000.
  EXPECT_EQ(input->ReferenceToWindow({1080, 0}, {1080, 1920}), Vector2(1000, 0));
}

// Uses no fixture, so no runtime is set up for it; the static calls must then answer with their
// idle values instead of failing.
TEST(InputWithoutRuntime, ReadsAsNothingPressed) {
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
