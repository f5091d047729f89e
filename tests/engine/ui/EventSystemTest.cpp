// Pointer routing: presses go to the topmost element that takes input, releases and drags to the
// element that took the press, clicks only when the release is over it, each pointer on its own.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UIFixture.h"

using engine::Button;
using engine::CanvasGroup;
using engine::Vector2;
using uitest::PointerRecorder;

namespace {

// Builds small UI scenes, queues pointer events through the fixture's Down, Move and Up, and
// checks who received what. StepFrame delivers what was queued, so where a step stands decides
// whether a press and its release share a frame. Results come back by two routes: MakeButton's
// listeners push button names into the shared clicks vector, and a PointerRecorder keeps the
// callbacks sent to its own object. The table loops clear them at the start of a case. Offsets are
// canvas units from the canvas centre, which the fixture's 540 x 960 window halves to pixels.
class EventSystemTest : public uitest::UIFixture {
 protected:
  // A 200 x 100 button centred at `pos` (canvas units from the centre) counting its clicks.
  Button* MakeButton(const std::string& name, Vector2 pos, engine::Transform* parent = nullptr) {
    engine::Image* img = MakeImage(name, pos, {200, 100}, parent);
    auto* b = img->gameObject()->AddComponent<Button>();
    // The name is captured by value because the parameter is gone by the time a click arrives;
    // `this` gives access to clicks.
    b->onClickBindings.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(EventSystemTest, PressAndReleaseOnAButtonCallsItsBindingsAndHandlers) {
  Button* b = MakeButton("Play", {0, 0});
  struct Counter {
    int n = 0;
    void Hit() { ++n; }
  } counter;
  b->onClick.Add(&counter, &Counter::Hit);
  Down(0, {10, 10});
  // Stepping between press and release makes the held state visible: the button reports pressed
  // while no click has been counted yet.
  StepFrame();
  EXPECT_TRUE(b->isPressed());
  EXPECT_TRUE(clicks.empty());  // not before the release
  // The release point differs from the press point but is still inside the button, which reaches
  // 100 units sideways and 50 up and down. A click needs the same element, not the same spot.
  Up(0, {20, -10});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
  EXPECT_EQ(counter.n, 1);
  EXPECT_FALSE(b->isPressed());
}

TEST_F(EventSystemTest, ClickNeedsReleaseOverThePressedElement) {
  // Button A covers x -100..100 and y -50..50, so {90, 40} is still on it and {0, 400} is on
  // nothing. Button B covers y -350..-250, so {0, -300} lands on B, which must not get a click for
  // a press that began on A.
  struct Case {
    const char* name;
    Vector2 down, up;
    std::vector<std::string> clicks;
  } cases[] = {
      {"release on the button", {0, 0}, {90, 40}, {"A"}},
      {"moved off, released elsewhere", {0, 0}, {0, 400}, {}},
      {"moved off onto another button", {0, 0}, {0, -300}, {}},
      {"pressed elsewhere, released on it", {0, 400}, {0, 0}, {}},
  };
  MakeButton("A", {0, 0});
  MakeButton("B", {0, -300});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    Down(0, c.down);
    StepFrame();
    // Two moves are queued in one frame: the midpoint, then the end point. For the case ending on
    // B the midpoint is {0, -150}, in the gap between the two buttons.
    Move(0, (c.down + c.up) * 0.5f);
    Move(0, c.up);
    StepFrame();
    Up(0, c.up);
    StepFrame();
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(EventSystemTest, ReleaseAndDragGoToThePressedElementWherever) {
  auto* rec = MakeImage("Area", {0, 0}, {200, 200})->gameObject()->AddComponent<PointerRecorder>();
  Down(1, {0, 0});
  StepFrame();
  // Three canvas units are 1.5 window pixels at scale 0.5, so even a move this small has to arrive
  // as a drag.
  Move(1, {3, 0});
  StepFrame();
  Move(1, {500, 800});  // far outside
  StepFrame();
  Up(1, {500, 800});
  StepFrame();
  // One down, two drags and one up. The release at {500, 800} lies outside the area's 100 unit
  // reach, so no click follows as a fifth call.
  ASSERT_EQ(rec->calls.size(), 4u);
  EXPECT_EQ(rec->calls[0].kind, "down");
  EXPECT_EQ(rec->calls[1].kind, "drag");
  EXPECT_NEAR(rec->calls[1].delta.x, 3 * canvas->scaleFactor(), 1e-3);  // window pixels
  EXPECT_EQ(rec->calls[2].kind, "drag");
  EXPECT_EQ(rec->calls[3].kind, "up");
  // Exact equality works here because the queued position and the expected one come from the same
  // AtCentre calculation.
  EXPECT_EQ(rec->calls[3].position, AtCentre({500, 800}));
  EXPECT_EQ(rec->Count("click"), 0);
}

TEST_F(EventSystemTest, TwoFingersAreTwoPointers) {
  auto* left = MakeImage("Left", {-200, 0}, {200, 200})->gameObject()->AddComponent<PointerRecorder>();
  auto* right = MakeImage("Right", {200, 0}, {200, 200})->gameObject()->AddComponent<PointerRecorder>();
  Down(1, {-200, 0});
  Down(2, {200, 0});
  StepFrame();
  // One finger drags while the other lifts, in the same frame. The areas cover x -300..-100 and
  // 100..300 and do not overlap, so a mixed-up pointer id would show up in the wrong recorder.
  Move(1, {-190, 0});
  Up(2, {200, 0});
  StepFrame();
  ASSERT_EQ(left->calls.size(), 2u);
  EXPECT_EQ(left->calls[0].kind, "down");
  EXPECT_EQ(left->calls[1].kind, "drag");
  EXPECT_EQ(left->calls[1].pointerId, 1);
  // Down, up, click: the click is sent after the up, to the same element.
  ASSERT_EQ(right->calls.size(), 3u);
  EXPECT_EQ(right->calls[1].kind, "up");
  EXPECT_EQ(right->calls[1].pointerId, 2);
  EXPECT_EQ(right->calls[2].kind, "click");
  // The finger still held keeps its pressed object; the lifted one is back to null.
  EXPECT_EQ(runtime().Module<engine::EventSystem>().pressedObject(1), left->gameObject());
  EXPECT_EQ(runtime().Module<engine::EventSystem>().pressedObject(2), nullptr);
}

TEST_F(EventSystemTest, TwoFingersOnOneAreaEachGetTheirOwnRelease) {
  auto* area = MakeImage("Area", {0, 0}, {800, 800})->gameObject()->AddComponent<PointerRecorder>();
  Down(1, {-100, 0});
  StepFrame();
  Down(2, {100, 0});
  StepFrame();
  Up(1, {-100, 0});
  StepFrame();
  // Two downs, then the up and the click of finger 1. Finger 2 is still held, and its press must
  // not stop finger 1 from clicking.
  ASSERT_EQ(area->calls.size(), 4u);
  EXPECT_EQ(area->calls[2].kind, "up");
  EXPECT_EQ(area->calls[2].pointerId, 1);
  EXPECT_EQ(area->calls[3].kind, "click");
}

TEST_F(EventSystemTest, PressAndReleaseInsideOneFrameStillClicks) {
  MakeButton("Quick", {0, 0});
  Down(0, {0, 0});
  // Both events wait in the queue for one step, so they have to be handled one by one in order.
  // Looking only at the pointer's state at the end of the frame would lose this click.
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Quick"});
}

// An overlay with its own group, drawn over a button.
TEST_F(EventSystemTest, GroupDecidesWhetherAnOverlayTakesThePointer) {
  // Alpha and blocksRaycasts are varied separately: the expected result follows blocksRaycasts
  // alone, so a fully transparent overlay can still take the press.
  struct Case {
    const char* name;
    float alpha;
    bool blocksRaycasts;
    bool overlayTakesIt;
  } cases[] = {
      {"hidden and not blocking", 0, false, false},
      {"visible and not blocking", 1, false, false},
      {"hidden but blocking", 0, true, true},
      {"visible and blocking", 1, true, true},
  };
  MakeButton("Under", {0, 0});
  // The overlay covers the whole 1080 x 1920 canvas and is made after the button, so it lies on
  // top at the pressed point.
  engine::Image* overlay = MakeImage("Overlay", {0, 0}, {1080, 1920});
  auto* rec = overlay->gameObject()->AddComponent<PointerRecorder>();
  auto* group = overlay->gameObject()->AddComponent<CanvasGroup>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    rec->calls.clear();
    group->alpha = c.alpha;
    group->blocksRaycasts = c.blocksRaycasts;
    Down(0, {0, 0});
    StepFrame();
    Up(0, {0, 0});
    StepFrame();
    EXPECT_EQ(rec->Count("down"), c.overlayTakesIt ? 1 : 0);
    EXPECT_EQ(clicks.size(), c.overlayTakesIt ? 0u : 1u);
  }
}

TEST_F(EventSystemTest, ZeroOpacityNonBlockingPanelTakesNoInputAtAll) {
  engine::RectTransform* panel = MakeRect("Panel", {0, 0}, {1080, 1920});
  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  // The button's own settings are left alone; the group on its parent is what keeps the pointer
  // away from it.
  MakeButton("Inside", {0, 0}, panel->transform());
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(runtime().Module<engine::EventSystem>().RaycastTopmost(AtCentre({0, 0})), nullptr);
}

TEST_F(EventSystemTest, TopmostIsLaterSiblingThenHigherCanvas) {
  // First covers x -100..100 and Second -50..150, so a press at the centre hits both and only the
  // drawing order can decide.
  MakeButton("First", {0, 0});
  MakeButton("Second", {50, 0});  // later sibling, drawn over First
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Second"});

  // A canvas with a higher sort order is on top; a lower one stays below though made later.
  engine::Canvas* top = MakeCanvas("Top", 5);
  // Low is made after Top, so if creation order decided, Below would get the click instead of
  // OnTop.
  engine::Canvas* low = MakeCanvas("Low", -5);
  MakeButton("OnTop", {0, 0}, top->transform());
  MakeButton("Below", {0, 0}, low->transform());
  clicks.clear();
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"OnTop"});
  // The new order has to count for the very next press. Top at -10 and Low at -5 are now both
  // under the main canvas at 0, so Second is topmost again.
  top->sortingOrder = -10;
  clicks.clear();
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Second"});
}

TEST_F(EventSystemTest, PressClimbsFromAChildGraphicToItsButton) {
  Button* b = MakeButton("Button", {0, 0});
  // The icon is drawn over the middle of the button and has no handler of its own, so the press
  // has to go up the hierarchy to reach one.
  engine::Image* icon = MakeImage("Icon", {0, 0}, {50, 50}, b->transform());
  (void)icon;
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Button"});
}

TEST_F(EventSystemTest, WhatDoesNotTakeInputLetsThePressThrough) {
  MakeButton("Under", {0, 0});
  engine::Image* deco = MakeImage("Decoration", {0, 0}, {400, 400});
  auto* rec = deco->gameObject()->AddComponent<PointerRecorder>();
  // The recorder stays on the decoration, so an empty call list shows that the object itself was
  // passed over, not just that the button was also told.
  deco->raycastTarget = false;
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
  EXPECT_TRUE(rec->calls.empty());

  // An inactive overlay, a disabled graphic: the same.
  deco->raycastTarget = true;
  deco->SetEnabled(false);
  clicks.clear();
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks.size(), 1u);
  // The graphic is enabled again before its object is deactivated, so each of the two causes is
  // tested alone.
  deco->SetEnabled(true);
  deco->gameObject()->SetActive(false);
  clicks.clear();
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventSystemTest, TopmostGraphicWithoutHandlerStillSwallowsThePress) {
  MakeButton("Under", {0, 0});
  // Unlike an icon inside a button, the blocker is a sibling: no parent of it handles the press,
  // and the press must not fall through to the button beneath.
  MakeImage("Blocker", {0, 0}, {400, 400});
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(EventSystemTest, NonInteractableButtonOrGroupIgnoresClicks) {
  Button* b = MakeButton("B", {0, 0});
  b->interactable = false;
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_TRUE(clicks.empty());

  // The button's own flag is set back to true, so the refusal below can come only from the group.
  b->interactable = true;
  auto* group = runtime().CreateObject("Group", canvas->transform())->AddComponent<CanvasGroup>();
  b->transform()->SetParent(group->transform(), false);
  group->interactable = false;
  Down(0, {0, 0});
  Up(0, {0, 0});
  StepFrame();
  EXPECT_TRUE(clicks.empty());
  // The group's refusal also has to show: the button wears its disabled colour although its own
  // flag is true.
  EXPECT_EQ(b->targetGraphic->tint(), b->disabledColor);
}

TEST_F(EventSystemTest, PressedElementDestroyedBeforeReleaseIsHarmless) {
  auto* rec = MakeImage("Area", {0, 0}, {200, 200})->gameObject()->AddComponent<PointerRecorder>();
  Down(0, {0, 0});
  StepFrame();
  // The step after Destroy runs before the move and the release are queued, so both arrive for a
  // pointer whose pressed object is gone. The recorder goes with that object, which is why the
  // error count is checked instead of its calls.
  engine::Destroy(rec->gameObject());
  StepFrame();
  Move(0, {5, 5});
  Up(0, {5, 5});
  StepFrame();
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(EventSystemTest, HandlerThatThrowsIsLoggedAndRoutingGoesOn) {
  struct Thrower : engine::Behaviour, engine::IPointerDownHandler {
    void OnPointerDown(const engine::PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  MakeImage("T", {-300, 0}, {100, 100})->gameObject()->AddComponent<Thrower>();
  MakeButton("Fine", {300, 0});
  // The throwing press is queued first, so pointer 2's press and release must still be handled
  // after the exception in the same frame.
  Down(1, {-300, 0});
  Down(2, {300, 0});
  Up(2, {300, 0});
  StepFrame();
  EXPECT_EQ(errorCount(), 1);
  EXPECT_EQ(clicks, std::vector<std::string>{"Fine"});
}

}  // namespace
