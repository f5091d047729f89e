// The animator: a state machine of clips posing bones. Default state, triggers and their
// lifetime, exit times, "Any" transitions, cross-fade weights and the blended pose, Play and
// Rebind, and the load errors of bad clip and controller data.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Transform.h"
#include "tests/support/AssetFolderFixture.h"

namespace {

using namespace engine;

// Idle holds the arm at rest; Wave lifts it 90 degrees about z over one second; Fall tips the
// body forward. Wave goes back to Idle by itself when it ends.
const char* kWave = R"({"type": "AnimationClip", "length": 1, "curves": [
  {"path": "Body/Arm", "rotation": [[0, 0, 0, 90], [1, 0, 0, 90]]}]})";
// Keys are [time, x, y, z]. The arm's single key holds it at zero, and the body's bob ends at the
// 0 it began with, so the loop closes without a jump.
const char* kIdle = R"({"type": "AnimationClip", "length": 2, "loop": true, "curves": [
  {"path": "Body/Arm", "rotation": [[0, 0, 0, 0]]}, {"path": "Body", "position": [[0, 0, 0, 0], [1, 0, 0.1, 0], [2, 0, 0, 0]]}]})";
// Only Body is keyed here, so the arm follows the fall through its parent alone.
const char* kFall = R"({"type": "AnimationClip", "length": 0.5, "curves": [
  {"path": "Body", "rotation": [[0, 0, 0, 0], [0.5, 80, 0, 0]]}]})";
// The times in the tests below come from these durations. Wave's exitTime of 1 means the end of
// its clip, and its zero duration makes the way back an instant switch. Empty has no clip, to show
// that such a state can still be played and left.
const char* kController = R"({"type": "AnimatorController", "defaultState": "Idle", "triggers": ["Wave", "Fall"],
  "states": [{"name": "Idle", "clip": "Idle.asset.json"}, {"name": "Wave", "clip": "Wave.asset.json"},
             {"name": "Fall", "clip": "Fall.asset.json"}, {"name": "Empty"}],
  "transitions": [{"from": "Idle", "to": "Wave", "trigger": "Wave", "duration": 0.2},
                  {"from": "Wave", "to": "Idle", "exitTime": 1, "duration": 0},
                  {"from": "Any", "to": "Fall", "trigger": "Fall", "duration": 0.1}]})";

// Builds Character/Body/Arm, whose object names must match the curve paths "Body" and "Body/Arm",
// or the clips would find no bones to pose.
class AnimatorTest : public testsupport::AssetFolderFixture {
 protected:
  // The clips are on disk before the controller is loaded, since its states refer to them by file
  // name. The bones get their rest positions before the animator is added, and the tests measure
  // against that rest.
  void SetUp() override {
    AssetFolderFixture::SetUp();
    Write("Idle.asset.json", kIdle);
    Write("Wave.asset.json", kWave);
    Write("Fall.asset.json", kFall);
    Write("Character.asset.json", kController);
    SceneObject* root = runtime().CreateObject("Character");
    body = runtime().CreateObject("Body");
    body->transform().SetParent(&root->transform(), false);
    body->transform().SetLocalPosition(Vector3(0, 1, 0));
    arm = runtime().CreateObject("Arm");
    arm->transform().SetParent(&body->transform(), false);
    arm->transform().SetLocalPosition(Vector3(0.3f, 0.4f, 0));
    animator = root->AddComponent<Animator>();
    animator->controller = db->Load<AnimatorController>("Character.asset.json");
    ASSERT_TRUE(animator->controller) << db->ErrorFor("Character.asset.json");
  }
  // The arm's turn about z from its rest, degrees.
  float ArmAngle() const { return math::Angle(Quaternion(1, 0, 0, 0), arm->transform().localRotation()); }

  // Both bones belong to the runtime that created them; the fixture only borrows the pointers.
  SceneObject* body = nullptr;
  SceneObject* arm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPosesFromTheRestPose) {
  animator->Evaluate(0.5f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  // The three clips hold four curves but name just two paths, and a shared path counts once.
  EXPECT_EQ(animator->boundBoneCount(), 2);
  // Half way up the idle bob: rest height 1 plus 0.05.
  EXPECT_NEAR(body->transform().localPosition().y, 1.05f, 1e-4f);
  EXPECT_NEAR(ArmAngle(), 0, 1e-3f);
  // No clip has a position curve for the arm, so it must stay at its rest offset.
  EXPECT_NEAR(arm->transform().localPosition().x, 0.3f, 1e-6f);
}

TEST_F(AnimatorTest, ATriggerCrossFadesWithRisingWeightAndABlendedPose) {
  animator->Evaluate(0.1f);
  animator->SetTrigger("Wave");
  // A step of zero length takes the trigger without moving the fade on, so the weights below start
  // from exactly zero.
  animator->Evaluate(0.0f);  // the trigger is taken at the next update
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_FALSE(animator->IsTriggerSet("Wave"));
  EXPECT_EQ(animator->nextStateName(), "Wave");
  animator->Evaluate(0.05f);
  // The weight is elapsed time over duration: 0.05 / 0.2 = 0.25. Idle holds the arm at 0 and Wave
  // holds it at 90 degrees, so the blend stands at 0.25 * 90 = 22.5.
  EXPECT_NEAR(animator->transitionWeight(), 0.25f, 1e-5f);
  EXPECT_NEAR(ArmAngle(), 22.5f, 0.05f);
  animator->Evaluate(0.05f);
  EXPECT_NEAR(animator->transitionWeight(), 0.5f, 1e-5f);
  EXPECT_NEAR(ArmAngle(), 45, 0.05f);
  // This brings the fade to 0.05 + 0.05 + 0.1 = 0.2 s, its full duration, so Wave becomes the
  // current state within this update.
  animator->Evaluate(0.1f);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(animator->currentStateName(), "Wave");
  EXPECT_NEAR(ArmAngle(), 90, 0.05f);
  // The faded-in state kept its own time: 0.2 s of its 1 s are gone.
  EXPECT_NEAR(animator->normalizedTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, ExitTimeLeadsBackOnceTheClipHasEnded) {
  animator->Play("Wave");
  animator->Evaluate(0.99f);
  EXPECT_EQ(animator->currentStateName(), "Wave");
  // Wave has now run 1.01 s, past its exit at 1 s. With no fade, the arm is back at Idle's zero in
  // the same update.
  animator->Evaluate(0.02f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_NEAR(ArmAngle(), 0, 1e-3f);
}

// After each round the animator is in Fall, and Play puts it into the next starting state. Every
// round also uses up its trigger, so none carries over.
TEST_F(AnimatorTest, AnyStateTriggerLeavesEveryOtherStateButNotItself) {
  for (const char* from : {"Idle", "Wave", "Empty"}) {
    animator->Play(from);
    animator->SetTrigger("Fall");
    // The step is longer than the 0.1 s fade, yet the fade is still running afterwards: the update
    // that takes a trigger does not count its own time towards the fade. The next 0.1 s completes
    // it.
    animator->Evaluate(0.2f);
    EXPECT_EQ(animator->currentStateName(), from) << "fades over 0.1 s";
    EXPECT_EQ(animator->nextStateName(), "Fall") << from;
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->currentStateName(), "Fall") << from;
  }
  // The animator is already in Fall, and an "Any" transition does not lead from a state to itself.
  // The trigger therefore stays set instead of restarting the clip.
  animator->SetTrigger("Fall");
  animator->Evaluate(0.1f);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_TRUE(animator->IsTriggerSet("Fall")) << "no transition took it";
}

TEST_F(AnimatorTest, ATriggerSetDuringAFadeWaitsForItsEnd) {
  animator->SetTrigger("Wave");
  animator->Evaluate(0.01f);
  animator->SetTrigger("Fall");
  // Wave's fade is now 0.1 s into its 0.2 s, as the step that took the trigger did not count. Fall
  // may not interrupt it, even though it comes from "Any".
  animator->Evaluate(0.1f);
  EXPECT_EQ(animator->nextStateName(), "Wave");
  EXPECT_TRUE(animator->IsTriggerSet("Fall"));
  animator->Evaluate(0.1f);  // the fade ends, then Fall starts
  EXPECT_EQ(animator->currentStateName(), "Wave");
  EXPECT_EQ(animator->nextStateName(), "Fall");
}

// A bad name costs a log line and nothing more: the state that was playing goes on, and no fade
// begins.
TEST_F(AnimatorTest, UnknownTriggersAndStatesWarnAndChangeNothing) {
  animator->Evaluate(0.1f);
  animator->SetTrigger("Jump");
  animator->Play("Dance");
  animator->CrossFade("Dance", 0.3f);
  animator->Evaluate(0.1f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_FALSE(animator->IsInTransition());
  // The warnings name the object as well as the missing trigger or state, so the faulty character
  // can be found from the log.
  EXPECT_TRUE(Logged("Animator on 'Character' has no trigger \"Jump\""));
  EXPECT_TRUE(Logged("Animator on 'Character' has no state \"Dance\""));
}

// The rest pose is taken once and kept. If Rebind read it again from the bones, the displaced
// values set here would become the new rest and every later pose would be off.
TEST_F(AnimatorTest, RebindPosesFromTheFirstRestEvenAfterTheBonesWereThrownAbout) {
  animator->Evaluate(0.1f);
  animator->Play("Wave");
  arm->transform().SetLocalPosition(Vector3(5, 5, 5));
  arm->transform().SetLocalRotation(math::Euler(Vector3(40, 10, 0)));
  body->transform().SetLocalPosition(Vector3(2, -3, 0));
  animator->Rebind();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  // Wave keys only the arm's rotation. The arm's position and the body's height must therefore
  // come from the stored rest, 0.3 and 1, and not from where the bones were thrown.
  animator->Play("Wave");
  animator->Evaluate(0.5f);
  EXPECT_NEAR(arm->transform().localPosition().x, 0.3f, 1e-6f);
  EXPECT_NEAR(ArmAngle(), 90, 0.05f);
  EXPECT_NEAR(body->transform().localPosition().y, 1, 1e-6f);
}

TEST_F(AnimatorTest, DisabledItLeavesTheBonesAlone) {
  animator->SetEnabled(false);
  animator->Play("Wave");  // Play poses at once, as a stand-up must show its first frame
  // Undoes the pose that Play has just set, so a turn seen after the frames could only come from
  // the animator's own updates.
  arm->transform().SetLocalRotation(Quaternion(1, 0, 0, 0));
  StepFrames(5);
  EXPECT_NEAR(ArmAngle(), 0, 1e-3f);
  animator->SetEnabled(true);
  // Wave holds 90 degrees at every moment of its clip, so one frame is enough to show that updates
  // have resumed, whatever the time step.
  StepFrames(1);
  EXPECT_NEAR(ArmAngle(), 90, 0.05f);
}

// One broken pair of files: the clip is written as A.asset.json, the controller as C.asset.json,
// and error is a piece of text the message must contain.
struct BadData {
  const char* name;
  const char* clip;
  const char* controller;
  const char* error;
};
// GoogleTest finds this by its name and prints the case name in failures, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

// The parameter interface is mixed in separately because the base fixture is already a complete
// test class.
class AnimatorBadData : public testsupport::AssetFolderFixture, public ::testing::WithParamInterface<BadData> {};

// Only the controller is loaded, so a fault in the clip has to travel up into the controller's own
// error text.
TEST_P(AnimatorBadData, IsRefusedWithThePlaceAndTheReason) {
  const BadData& c = GetParam();
  Write("A.asset.json", c.clip);
  Write("C.asset.json", c.controller);
  EXPECT_FALSE(db->Load<AnimatorController>("C.asset.json"));
  std::string error = db->ErrorFor("C.asset.json");
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// The sound half of each pair, so that a refusal can only come from the other half. The good
// controller names A.asset.json, which is what pulls a bad clip into the load.
const char* kGoodClip = R"({"type": "AnimationClip", "length": 1, "curves": [{"path": "B", "rotation": [[0, 0, 0, 0]]}]})";
const char* kGoodController = R"({"type": "AnimatorController", "states": [{"name": "S", "clip": "A.asset.json"}]})";

// The last argument turns each case name into part of the test name, so the names must be unique
// and free of spaces. In KeyAfterTheEnd, for example, a key at 1.5 s lies beyond a clip 1 s long.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBadData,
    ::testing::Values(
        BadData{"KeyAfterTheEnd", R"({"type": "AnimationClip", "length": 1, "curves": [{"path": "B", "rotation": [[1.5, 0, 0, 0]]}]})",
                kGoodController, "outside the clip"},
        BadData{"FallingKeyTimes", R"({"type": "AnimationClip", "length": 1, "curves": [{"path": "B", "position": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})",
                kGoodController, "must rise"},
        BadData{"ShortKey", R"({"type": "AnimationClip", "length": 1, "curves": [{"path": "B", "rotation": [[0, 1, 2]]}]})",
                kGoodController, "[time, x, y, z]"},
        BadData{"ZeroLength", R"({"type": "AnimationClip", "length": 0, "curves": []})", kGoodController, "above zero"},
        BadData{"UnknownTarget", kGoodClip,
                R"({"type": "AnimatorController", "states": [{"name": "S"}], "transitions": [{"from": "S", "to": "T", "trigger": "X"}], "triggers": ["X"]})",
                "no state named \"T\""},
        BadData{"UndeclaredTrigger", kGoodClip,
                R"({"type": "AnimatorController", "states": [{"name": "S"}, {"name": "T"}], "transitions": [{"from": "S", "to": "T", "trigger": "X"}]})",
                "not among the triggers"},
        BadData{"NeitherTriggerNorExitTime", kGoodClip,
                R"({"type": "AnimatorController", "states": [{"name": "S"}, {"name": "T"}], "transitions": [{"from": "S", "to": "T"}]})",
                "needs a trigger or an exit time"},
        BadData{"TwoStatesOfOneName", kGoodClip, R"({"type": "AnimatorController", "states": [{"name": "S"}, {"name": "S"}]})",
                "a second state"},
        BadData{"ClipThatIsNoClip", R"({"type": "AnimatorController", "states": [{"name": "X"}]})", kGoodController, "expected an AnimationClip"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A panel's state machine: no clips, only states that triggers move between.
using PanelAnimatorTest = testsupport::AssetFolderFixture;

// These transitions give no duration, and one frame is enough to complete each of them.
TEST_F(PanelAnimatorTest, ClipLessStatesSequenceByTriggersAsAPanelsShowAndHide) {
  Write("Panel.asset.json", R"({"type": "AnimatorController", "defaultState": "Hidden", "triggers": ["Show", "Hide"],
    "states": [{"name": "Hidden"}, {"name": "Shown"}],
    "transitions": [{"from": "Hidden", "to": "Shown", "trigger": "Show"}, {"from": "Shown", "to": "Hidden", "trigger": "Hide"}]})");
  auto* animator = runtime().CreateObject("Panel")->AddComponent<engine::Animator>();
  animator->SetController(db->Load<engine::AnimatorController>("Panel.asset.json"));
  ASSERT_TRUE(animator->controller);
  EXPECT_EQ(animator->boundBoneCount(), 0);
  animator->SetTrigger("Show");
  StepFrame();
  EXPECT_EQ(animator->currentStateName(), "Shown");
  animator->SetTrigger("Show");  // no transition leaves Shown on Show: it waits
  // Both triggers are now set. Only Hide leads out of Shown, so this frame takes it and ends in
  // Hidden; one frame makes one move, and Show is left for the next.
  animator->SetTrigger("Hide");
  StepFrame();
  EXPECT_EQ(animator->currentStateName(), "Hidden");
  StepFrame();
  EXPECT_EQ(animator->currentStateName(), "Shown") << "the waiting Show is taken";
}

}  // namespace
