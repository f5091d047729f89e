// Slider values from the pointer and the UI tween shortcuts.
#include <gtest/gtest.h>

#include "engine/core/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "tests/engine/ui/UIFixture.h"

using engine::Color;
using engine::Slider;
using engine::Vector2;

namespace {

// Drives UI widgets on a stepped runtime and checks the state they are left in. Pointer presses
// and drags go in through the fixture and take effect on the next stepped frame, while tweens
// start from static calls and advance only as the test steps time. The last test separates two
// kinds of tween owner, the scene object and the component being changed.
class WidgetTest : public uitest::UIFixture {};

TEST_F(WidgetTest, SliderFollowsThePointerAlongItsRectangle) {
  engine::Image* track = MakeImage("Slider", {0, 0}, {800, 100});
  auto* s = track->gameObject()->AddComponent<Slider>();
  s->minValue = 0;
  s->maxValue = 10;
  s->fillRect = MakeRect("Fill", {0, 0}, {0, 0}, track->transform(), {0, 0}, {0, 1});
  std::vector<float> seen;
  struct Listener {
    std::vector<float>* seen;
    void On(float v) { seen->push_back(v); }
  } listener{&seen};
  s->onValueChanged.Add(&listener, &Listener::On);

  // The track is 800 wide and centred on 0, so it spans -400 to 400. A press at 200 is 600 / 800 =
  // 0.75 along, which maps to 7.5 on the 0 to 10 range.
  Down(1, {-400 + 600, 0});  // three quarters along
  StepFrame();
  EXPECT_NEAR(s->value(), 7.5f, 1e-3);
  EXPECT_NEAR(s->fillRect->anchorMax.x, 0.75f, 1e-4);
  Move(1, {-900, 30});  // dragged past the left end
  StepFrame();
  EXPECT_FLOAT_EQ(s->value(), 0);
  Up(1, {-900, 30});
  StepFrame();
  // One call for 7.5 and one for 0; the release repeats the last position and raises nothing.
  ASSERT_EQ(seen.size(), 2u);

  s->wholeNumbers = true;
  // Whole numbers turn 3.4 into 3, and 42 is clamped to maxValue.
  s->SetValue(3.4f);
  EXPECT_FLOAT_EQ(s->value(), 3);
  s->SetValue(42);
  EXPECT_FLOAT_EQ(s->value(), 10);
  s->SetValueWithoutNotify(5);
  EXPECT_EQ(seen.size(), 4u);  // 3 and 10 raised, 5 silent
  s->interactable = false;
  // The left end would give 0, so a value still at 5 shows the press was ignored.
  Down(2, {-400, 0});
  StepFrame();
  EXPECT_FLOAT_EQ(s->value(), 5);
}

TEST_F(WidgetTest, TweensMoveFadeTintAndFill) {
  engine::Image* img = MakeImage("Img", {0, 0}, {100, 100});
  img->type = engine::Image::Type::Filled;
  img->fillAmount = 0;
  auto* group = img->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* label = MakeRect("Label", {0, 0}, {100, 100})->gameObject()->AddComponent<engine::Text>();
  auto* rect = img->rectTransform();
  engine::Tweens::AnchorPos(rect, {300, -200}, 0.5f);
  engine::Tweens::Fade(group, 0.25f, 0.5f);
  engine::Tweens::ColorTo(img, Color(1, 0, 0, 1), 0.5f);
  engine::Tweens::ColorTo(label, Color(0, 0, 1, 1), 0.5f);
  engine::Tweens::FillAmount(img, 1, 0.5f);
  // Halfway through, only strict bounds are checked, so the test does not depend on the easing
  // curve.
  StepSeconds(0.25f);
  EXPECT_GT(rect->anchoredPosition.x, 0);
  EXPECT_LT(rect->anchoredPosition.x, 300);
  // The total of 0.55 s is past the 0.5 s duration, so end values must be exact.
  StepSeconds(0.3f);
  EXPECT_EQ(rect->anchoredPosition, Vector2(300, -200));
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
  EXPECT_EQ(img->color, Color(1, 0, 0, 1));
  EXPECT_EQ(label->color, Color(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(img->fillAmount, 1);
}

TEST_F(WidgetTest, AnchorTweensBelongToTheObjectAndFadesToTheGroup) {
  auto* rect = MakeRect("Word", {0, 0}, {100, 100});
  auto* group = rect->gameObject()->AddComponent<engine::CanvasGroup>();
  engine::Tweens::AnchorPosX(rect, 1000, 1);
  engine::Tweens::Fade(group, 0, 1);
  // Completing the object's tweens ends the move but leaves the fade running.
  EXPECT_EQ(runtime().tweens().Complete(rect->gameObject()), 1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 1000);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  engine::DestroyImmediate(rect->gameObject());
  StepSeconds(1.2f);  // the fade dies with its group
  EXPECT_EQ(runtime().tweens().ActiveCount(), 0u);
}

}  // namespace
