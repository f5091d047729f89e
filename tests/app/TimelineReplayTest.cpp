// Input timelines as the app replays them: points counted from the top left, a release that lets
// go where it says (or where the pointer is), and keys held between keydown and keyup.
#include <gtest/gtest.h>

#include "app/InputTimeline.h"
#include "engine/input/InputSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

class TimelineReplayTest : public testsupport::EngineFixture {
 protected:
  void Load(const std::string& text) {
    timeline = std::make_unique<InputTimeline>(InputTimeline::Parse(text, "t"));
    timeline->SetReferenceResolution({1080, 1920});
    input = &runtime().Module<engine::InputSystem>();
    input->SetScreenSize(540, 960);
    runtime().RemoveHook(input);  // the timeline queues first, then the input system applies
    runtime().AddHook(timeline.get());
    runtime().AddHook(input);
  }
  void TearDown() override {
    runtime().RemoveHook(timeline.get());
    EngineFixture::TearDown();
  }
  std::unique_ptr<InputTimeline> timeline;
  engine::InputSystem* input = nullptr;
};

TEST_F(TimelineReplayTest, PointsCountFromTheTopLeftAndAReleaseLetsGoWhereItSays) {
  Load("0 press 100 300\n0.05 release 200 400\n0.1 press\n0.15 release\n");
  StepFrame();
  const auto* mouse = input->FindPointer(0);
  ASSERT_NE(mouse, nullptr);
  EXPECT_TRUE(mouse->held);
  EXPECT_EQ(mouse->position, engine::Vector2(50, 960 - 150));  // half size, y flipped
  StepSeconds(0.05f);
  EXPECT_FALSE(input->FindPointer(0)->held);
  EXPECT_EQ(input->FindPointer(0)->position, engine::Vector2(100, 960 - 200));
  StepSeconds(0.1f);
  EXPECT_FALSE(input->FindPointer(0)->held);
  EXPECT_EQ(input->FindPointer(0)->position, engine::Vector2(270, 480)) << "a bare release lets go where the press was";
}

TEST_F(TimelineReplayTest, KeydownHoldsTheKeyUntilKeyup) {
  Load("0 keydown Space\n0.5 keyup Space\n0.5 key Return\n");
  StepFrame();
  EXPECT_TRUE(input->GetKeyDown(engine::KeyCode::Space));
  StepSeconds(0.3f);
  EXPECT_TRUE(input->GetKey(engine::KeyCode::Space));
  StepSeconds(0.3f);
  EXPECT_FALSE(input->GetKey(engine::KeyCode::Space));
  EXPECT_FALSE(input->GetKey(engine::KeyCode::Return)) << "'key' is down for one frame only";
}

}  // namespace
