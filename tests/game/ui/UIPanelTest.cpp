// The panel framework: which events each animation style raises and when, the scale and opacity
// steps, the hold time, custom steps, the missing-tween errors and the queue. Times are real
// seconds after the call, measured on the virtual clock; panel tweens must not care about the
// game's time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIPanel.h"
#include "tests/support/EngineFixture.h"

using engine::Vector3;
using Style = UIPanel::AnimationType;

namespace {

struct Fired {
  std::string name;
  double at;  // real seconds after the mark
};

class UIPanelTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    canvas = runtime().CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
  }

  // A panel with its "Tween" child under the canvas, listening to its five events.
  // With `controller`, the panel's object carries an animator running it.
  UIPanel* MakePanel(const std::string& name, Style style, bool active = true, bool withTween = true,
                     std::shared_ptr<engine::AnimatorController> controller = nullptr) {
    engine::SceneObject* o = runtime().CreateObject(name, &canvas->transform());
    o->SetActive(active);
    o->AddComponent<engine::RectTransform>();
    engine::RectTransform* tweenRect = nullptr;
    if (withTween) {
      engine::SceneObject* t = runtime().CreateObject("Tween", &o->transform());
      tweenRect = t->AddComponent<engine::RectTransform>();
    }
    if (controller) o->AddComponent<engine::Animator>()->SetController(controller);
    UIPanel* p = o->AddComponent<UIPanel>();
    p->animationType = style;
    p->tween = tweenRect;
    Listen(p);
    return p;
  }

  void Listen(UIPanel* p) {
    auto add = [this](engine::UIEvent& e, const char* n) { e.AddListener([this, n] { fired.push_back({n, Now() - mark}); }); };
    add(p->OnCallShow, "OnCallShow");
    add(p->OnShow, "OnShow");
    add(p->OnCallHide, "OnCallHide");
    add(p->OnHide, "OnHide");
    add(p->OnHideWithShowNext, "OnHideWithShowNext");
  }

  double Now() { return runtime().time().realTime; }
  void Mark() {
    mark = Now();
    fired.clear();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& f : fired) out.push_back(f.name);
    return out;
  }
  double TimeOf(const std::string& name) const {
    for (auto& f : fired)
      if (f.name == name) return f.at;
    return -1;
  }
  static Vector3 ScaleOf(UIPanel* p) { return p->tween->transform()->localScale(); }

  engine::SceneObject* canvas = nullptr;
  std::vector<Fired> fired;
  double mark = 0;
};

constexpr double kFrame = 1.0 / 60;

// Each style: the events of a show and of a hide, when the last one fires, and whether the panel
// is visible afterwards. A time of -1: the call raises nothing after the first event.
struct StyleCase {
  const char* label;
  Style style;
  std::vector<std::string> showEvents;
  double showEnd;
  bool activeAfterShow;
  std::vector<std::string> hideEvents;
  double hideEnd;
  bool activeAfterHide;
};

const StyleCase kStyles[] = {
    {"noAnimation", Style::noAnimation, {"OnCallShow", "OnShow"}, 0, true, {"OnCallHide", "OnHide"}, 0, false},
    {"TweenSize", Style::TweenSize, {"OnCallShow", "OnShow"}, 0.30, true, {"OnCallHide", "OnHide"}, 0.30, false},
    {"Fade", Style::Fade, {"OnCallShow", "OnShow"}, 0.15, true, {"OnCallHide", "OnHide"}, 0.30, false},
    {"TweenSlide", Style::TweenSlide, {"OnCallShow"}, -1, false, {"OnCallHide"}, -1, false},
    {"Animator", Style::Animator, {"OnCallShow"}, -1, true, {"OnCallHide"}, -1, true},
};

class UIPanelStyleTest : public UIPanelTest, public ::testing::WithParamInterface<float> {};

TEST_P(UIPanelStyleTest, EventsAndVisibilityOfEveryStyleOnRealTime) {
  engine::Time::SetTimeScale(GetParam());
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.label);
    UIPanel* p = MakePanel(std::string("Panel_") + c.label, c.style, /*active=*/false);
    StepFrame();
    Mark();
    p->Show();
    EXPECT_TRUE(Logged(std::string("Show: Panel_") + c.label));
    StepSeconds(0.6f);
    EXPECT_EQ(Names(), c.showEvents);
    if (c.showEnd >= 0) {
      EXPECT_NEAR(TimeOf(c.showEvents.back()), c.showEnd, 2 * kFrame);
    }
    EXPECT_EQ(p->gameObject()->activeSelf(), c.activeAfterShow);
    if (c.style == Style::TweenSize) {
      EXPECT_EQ(ScaleOf(p), Vector3(1));
    }
    if (c.style == Style::Fade) {
      EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 1);
    }

    Mark();
    p->Hide();
    StepSeconds(0.6f);
    EXPECT_EQ(Names(), c.hideEvents);
    if (c.hideEnd >= 0) {
      EXPECT_NEAR(TimeOf(c.hideEvents.back()), c.hideEnd, 2 * kFrame);
    }
    EXPECT_EQ(p->gameObject()->activeSelf(), c.activeAfterHide);
    if (c.style == Style::TweenSize) {
      EXPECT_EQ(ScaleOf(p), Vector3(0));
    }
    if (c.style == Style::Fade) {
      EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 0);
    }
  }
  EXPECT_EQ(errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, UIPanelStyleTest, ::testing::Values(1.0f, 0.2f),
                         [](const auto& info) { return info.param == 1.0f ? std::string("Normal") : std::string("Slow"); });

// A show that interrupts a running hide, or a hide that interrupts a show, after `after` real
// seconds of the first one: the panel ends as the second call asks, and the first one raises
// no end event of its own later on.
struct InterruptCase {
  const char* label;
  Style style;
  bool custom;      // the show walks through custom steps
  bool hideFirst;   // a hide running, then a show; else a show running, then a hide
  float after;      // seconds into the first animation
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.label; }

const InterruptCase kInterrupts[] = {
    {"SizeShowInFirstHideStep", Style::TweenSize, false, true, 0.05f},
    {"SizeShowInSecondHideStep", Style::TweenSize, false, true, 0.2f},
    {"SizeHideInFirstShowStep", Style::TweenSize, false, false, 0.05f},
    {"SizeHideInSecondShowStep", Style::TweenSize, false, false, 0.2f},
    {"SizeHideDuringCustomSteps", Style::TweenSize, true, false, 0.2f},
    {"FadeShowDuringFadeOut", Style::Fade, false, true, 0.1f},
    {"FadeHideDuringFadeIn", Style::Fade, false, false, 0.05f},
};

class UIPanelInterruptTest : public UIPanelTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(UIPanelInterruptTest, TheLaterCallDecidesHowThePanelEnds) {
  const InterruptCase& c = GetParam();
  UIPanel* p = MakePanel("Panel", c.style, /*active=*/false);
  if (c.custom) p->customShowStepsVector = {{0.5f, 0.5f, 1}, {1.1f, 1.1f, 1}, {0.9f, 0.9f, 1}};
  if (c.hideFirst) {
    p->Show();
    StepSeconds(1.0f);
    p->Hide();
  } else {
    p->Show();
  }
  StepSeconds(c.after);
  ASSERT_TRUE(p->gameObject()->activeSelf()) << "the first animation is still running";
  Mark();
  if (c.hideFirst)
    p->Show();
  else
    p->Hide();
  // Both size animations start with a step to 1.2 that nothing else may disturb.
  StepSeconds(0.15f);
  if (c.style == Style::TweenSize) {
    EXPECT_NEAR(ScaleOf(p).x, 1.2f, 1e-4);
  }
  StepSeconds(0.85f);

  const bool shown = c.hideFirst;
  EXPECT_EQ(p->gameObject()->activeSelf(), shown);
  EXPECT_EQ(Names(), shown ? (std::vector<std::string>{"OnCallShow", "OnShow"})
                           : (std::vector<std::string>{"OnCallHide", "OnHide"}));
  if (c.style == Style::TweenSize) {
    EXPECT_EQ(ScaleOf(p), Vector3(shown ? 1.0f : 0.0f));
  }
  EXPECT_FLOAT_EQ(p->canvasGroup->alpha, shown || c.style != Style::Fade ? 1.0f : 0.0f);
  EXPECT_EQ(runtime().tweens().ActiveCount(), 0u);
  EXPECT_EQ(errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UIPanelInterruptTest, ::testing::ValuesIn(kInterrupts),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UIPanelTest, SizeShowPopsThroughTheOvershootAndSizeHideSwellsFirst) {
  engine::Time::SetTimeScale(0.2f);
  UIPanel* p = MakePanel("Pop", Style::TweenSize, false);
  p->Show();
  EXPECT_EQ(ScaleOf(p), Vector3(0));
  StepSeconds(0.15f);
  EXPECT_NEAR(ScaleOf(p).x, 1.2f, 1e-4);
  EXPECT_NEAR(ScaleOf(p).z, 1.0f, 1e-4);
  StepSeconds(0.075f);
  EXPECT_GT(ScaleOf(p).x, 1.0f);
  EXPECT_LT(ScaleOf(p).x, 1.2f);
  StepSeconds(0.1f);
  EXPECT_EQ(ScaleOf(p), Vector3(1));

  p->Hide();
  StepSeconds(0.15f);
  EXPECT_NEAR(ScaleOf(p).x, 1.2f, 1e-4);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  StepSeconds(0.16f);
  EXPECT_EQ(ScaleOf(p), Vector3(0));
  EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(UIPanelTest, FadeInFollowsTheStepTimeAndFadeOutAlwaysTakesAThirdOfASecond) {
  UIPanel* p = MakePanel("Fader", Style::Fade, false);
  p->timeToTweenAction = 1;
  Mark();
  p->Show();
  EXPECT_FLOAT_EQ(p->canvasGroup->alpha, 0);
  EXPECT_EQ(ScaleOf(p), Vector3(1));
  StepSeconds(0.5f);
  EXPECT_GT(p->canvasGroup->alpha, 0.5f);  // out-quad: three quarters at half time
  EXPECT_LT(p->canvasGroup->alpha, 1.0f);
  StepSeconds(0.6f);
  EXPECT_NEAR(TimeOf("OnShow"), 1.0, 2 * kFrame);
  Mark();
  p->Hide();
  StepSeconds(0.5f);
  EXPECT_NEAR(TimeOf("OnHide"), 0.3, 2 * kFrame);
  EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(UIPanelTest, CustomStepsWalkThroughEveryVectorAndNeverRaiseOnShow) {
  UIPanel* p = MakePanel("Steps", Style::TweenSize, false);
  p->customShowStepsVector = {{0.4f, 0.4f, 1}, {1.3f, 1.3f, 1}, {0.9f, 0.9f, 1}};
  p->canOpenNextPanel = true;
  Mark();
  p->Show();
  // When the scale sits exactly on each step, in order.
  std::vector<double> reached;
  for (int i = 0; i < 90; ++i) {
    StepFrame();
    size_t next = reached.size();
    if (next < p->customShowStepsVector.size() && glm::length(ScaleOf(p) - p->customShowStepsVector[next]) < 1e-5f)
      reached.push_back(Now() - mark);
  }
  ASSERT_EQ(reached.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(reached[i], 0.15 * static_cast<double>(i + 1), 2 * kFrame) << "step " << i;
  EXPECT_LT(glm::length(ScaleOf(p) - p->customShowStepsVector.back()), 1e-5f);
  EXPECT_EQ(Names(), std::vector<std::string>{"OnCallShow"});
  EXPECT_TRUE(p->canOpenNextPanel);
}

TEST_F(UIPanelTest, HoldTimeDelaysAnEarlyHideByScaledTime) {
  struct Case {
    float timeScale;
    double hiddenAt;  // real seconds after the show
  };
  for (Case c : {Case{1.0f, 2.0}, Case{0.5f, 4.0}}) {
    SCOPED_TRACE(c.timeScale);
    engine::Time::SetTimeScale(c.timeScale);
    UIPanel* p = MakePanel("Held", Style::noAnimation, false);
    p->panelShowHoldTime = 2;
    Mark();
    p->Show();
    StepSeconds(0.5f);
    p->Hide();
    EXPECT_TRUE(p->delayHold);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallShow", "OnShow"}));
    StepSeconds(static_cast<float>(c.hiddenAt) + 0.2f);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_NEAR(TimeOf("OnCallHide"), c.hiddenAt, 3 * kFrame);
    EXPECT_FALSE(p->delayHold);
    // The countdown is armed again after the late hide.
    EXPECT_FLOAT_EQ(p->_panelShowHoldTime, 2);
  }
}

TEST_F(UIPanelTest, OpenNextPanelTurnsTheSizeHideEventAndAFinishedShowClearsTheFlag) {
  UIPanel* p = MakePanel("Next", Style::TweenSize, false);
  p->OpenNextPanelWithoutHideEvent();
  p->Show();
  StepSeconds(0.4f);
  EXPECT_FALSE(p->canOpenNextPanel);

  p->OpenNextPanelWithoutHideEvent();
  Mark();
  p->Hide();
  StepSeconds(0.4f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallHide", "OnHideWithShowNext"}));
  EXPECT_FALSE(p->canOpenNextPanel);
}

TEST_F(UIPanelTest, MissingTweenLogsAndLeavesThePanelAsItWas) {
  for (Style s : {Style::TweenSize, Style::Fade}) {
    UIPanel* p = MakePanel(s == Style::Fade ? "NoTweenFade" : "NoTweenSize", s, false, /*withTween=*/false);
    logLines.clear();
    Mark();
    p->Show();
    StepSeconds(0.5f);
    ASSERT_EQ(errorCount(), 1);
    EXPECT_TRUE(Logged("Tween Ref is NULL in " + p->gameObject()->name()));
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallShow"});

    p->gameObject()->SetActive(true);
    logLines.clear();
    Mark();
    p->Hide();
    StepSeconds(0.5f);
    EXPECT_TRUE(Logged("Tween Ref is NULL"));
    bool withContext = false;
    for (auto& l : logLines) withContext = withContext || (l.text == "Tween Ref is NULL" && l.context == p->gameObject()->name());
    EXPECT_TRUE(withContext);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(Names(), std::vector<std::string>{"OnCallHide"});
  }
}

TEST_F(UIPanelTest, ShowActivatesParentsButQuickShowAndSlideDoNotTouchThePanelAsAShowWould) {
  engine::SceneObject* holder = runtime().CreateObject("Holder", &canvas->transform());
  holder->AddComponent<engine::RectTransform>();
  UIPanel* slide = MakePanel("Slide", Style::TweenSlide, false);
  slide->transform()->SetParent(&holder->transform(), false);
  holder->SetActive(false);
  slide->Show();
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_FALSE(slide->gameObject()->activeSelf());

  // QuickShow: opacity back to 1, both show events at once, no log, the parents left alone.
  UIPanel* quick = MakePanel("Quick", Style::TweenSize, false);
  quick->transform()->SetParent(&holder->transform(), false);
  holder->SetActive(false);
  quick->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0;
  logLines.clear();
  Mark();
  quick->QuickShow();
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallShow", "OnShow"}));
  EXPECT_TRUE(quick->gameObject()->activeSelf());
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_FLOAT_EQ(quick->canvasGroup->alpha, 1);
  EXPECT_FALSE(Logged("Show: Quick"));
  EXPECT_FLOAT_EQ(quick->_panelShowHoldTime, 0);
}

TEST_F(UIPanelTest, QueueShowsTheNextPanelAndRegistryTracksLivePanels) {
  UIPanel::uiPanelStack.clear();
  UIPanel* a = MakePanel("A", Style::noAnimation, false);
  UIPanel* b = MakePanel("B", Style::noAnimation, false);
  a->ShowNextQueuePanel();  // empty queue
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());

  UIPanel::uiPanelStack = {a, b};
  a->ShowNextQueuePanel();
  ASSERT_EQ(UIPanel::uiPanelStack.size(), 1u);
  EXPECT_EQ(UIPanel::uiPanelStack[0].Get(), b);
  EXPECT_TRUE(b->gameObject()->activeSelf());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  UIPanel::uiPanelStack.clear();

  // Panels join `all` when they wake (an inactive one has not yet) and leave it when destroyed.
  auto inAll = [](UIPanel* p) {
    for (auto& r : UIPanel::all)
      if (r.Get() == p) return true;
    return false;
  };
  EXPECT_TRUE(inAll(b));
  EXPECT_FALSE(inAll(a));
  engine::DestroyImmediate(b->gameObject());
  for (auto& r : UIPanel::all) EXPECT_TRUE(r.IsSet());
  EXPECT_EQ(UIPanel::all.size(), 0u);
}

TEST_F(UIPanelTest, SetActiveAndStyleSwitches) {
  UIPanel* p = MakePanel("Switch", Style::noAnimation, false);
  p->SetActive(true);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  p->SetActive(false);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  p->SetTweenAnimation();
  EXPECT_EQ(p->animationType, Style::TweenSize);
  p->SetAnimatorAnimation();
  EXPECT_EQ(p->animationType, Style::Animator);
  p->gameObject()->SetActive(true);
  Mark();
  p->HideEvent();
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_TRUE(fired.empty());
}

// The Animator style on the shipped panel state machine (a flip in about x, a flip out, and the
// panel going off once the flip out rests in "Hidden"), on real time whatever the game's time
// scale; the call events and the hold time as with every style.
class UIPanelAnimatorTest : public UIPanelTest {
 protected:
  void SetUp() override {
    UIPanelTest::SetUp();
    const char* assets = std::getenv("SERPENT_ASSETS");
    ASSERT_TRUE(assets);
    db = std::make_unique<engine::AssetDatabase>(assets);
    engine::AssetDatabase::SetCurrent(db.get());
    controller = db->Load<engine::AnimatorController>("ui/animators/PanelAnimator.asset.json");
    ASSERT_TRUE(controller) << db->ErrorFor("ui/animators/PanelAnimator.asset.json");
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    UIPanelTest::TearDown();
    engine::AssetDatabase::SetCurrent(nullptr);
    db.reset();
  }
  UIPanel* Panel(const std::string& name) { return MakePanel(name, Style::Animator, false, true, controller); }
  static float Flip(UIPanel* p) {  // the Tween's turn out of the canvas plane, degrees
    return engine::math::Angle(engine::Quaternion(1, 0, 0, 0), p->tween->transform()->localRotation());
  }
  static std::string State(UIPanel* p) { return p->animator->currentStateName(); }

  std::unique_ptr<engine::AssetDatabase> db;
  std::shared_ptr<engine::AnimatorController> controller;
};

TEST_F(UIPanelAnimatorTest, ShowAndHideRunTheStateMachineOnRealTimeAndTheHideEndsThePanel) {
  engine::Time::SetTimeScale(0.2f);
  UIPanel* p = Panel("Flip");
  StepFrame();
  Mark();
  p->Show();
  ASSERT_TRUE(p->animator) << "taken from the panel's object";
  EXPECT_TRUE(p->gameObject()->activeSelf());
  StepFrame();
  EXPECT_EQ(State(p), "Showing");
  EXPECT_GT(Flip(p), 75.0f) << "edge-on as the flip starts";
  StepSeconds(0.3f);  // real seconds: 0.06 s of game time
  EXPECT_EQ(State(p), "Shown");
  EXPECT_NEAR(Flip(p), 0, 0.5f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallShow"}));

  Mark();
  p->Hide();
  StepSeconds(0.1f);
  EXPECT_EQ(State(p), "Hiding");
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "still flipping out";
  StepSeconds(0.2f);
  EXPECT_FALSE(p->gameObject()->activeSelf()) << "the flip out ended the panel";
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallHide"}));

  // Shown again from its rest in "Hidden".
  p->Show();
  StepSeconds(0.3f);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  EXPECT_EQ(State(p), "Shown");
}

TEST_F(UIPanelAnimatorTest, AShowDuringTheFlipOutWinsAndTheHoldTimeHoldsTheHideBack) {
  UIPanel* p = Panel("Held");
  p->panelShowHoldTime = 1;
  p->Show();
  StepSeconds(0.3f);
  Mark();
  p->Hide();
  StepSeconds(0.5f);
  EXPECT_TRUE(fired.empty()) << "held back";
  EXPECT_EQ(State(p), "Shown");
  StepSeconds(0.3f);  // the hold has run out: the hide takes effect
  EXPECT_EQ(Names(), (std::vector<std::string>{"OnCallHide"}));
  EXPECT_EQ(State(p), "Hiding");
  p->HideNoEvent();  // a second hide while flipping out changes nothing
  p->Show();
  StepSeconds(0.5f);
  EXPECT_TRUE(p->gameObject()->activeSelf()) << "the show came last";
  EXPECT_EQ(State(p), "Shown");
  EXPECT_NEAR(Flip(p), 0, 0.5f);
}

TEST_F(UIPanelAnimatorTest, SwitchingStylesInstallsAndClearsTheStateMachine) {
  UIPanel* p = Panel("Switch");
  p->gameObject()->SetActive(true);
  p->animatorController = controller;
  p->SetTweenAnimation();
  EXPECT_FALSE(p->animator->controller);
  EXPECT_TRUE(p->animator->enabled());
  p->SetAnimatorAnimation();
  EXPECT_EQ(p->animator->controller, controller);
  EXPECT_EQ(State(p), "Hidden");
}

}  // namespace
