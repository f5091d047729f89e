/*
 * Runs the counter and the swinging frame of the finish screen. PreUpdatePanel must come before
 * UpdatePanel, since it sets the angle the swing starts from and puts the count back to 0. Between
 * Awake and OnDestroy each finish event adds one through UpdateMultiply.
 */
#include "game/ui/UIRewardPanel.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventsController.h"
#include "game/ui/UIGameReadout.h"
#include "game/ui/UINumberFormat.h"

using engine::Color;
using engine::Vector3;

void UIRewardPanel::Awake() { EventsController::OnSnakeFragEnterFinish.Add(this, &UIRewardPanel::UpdateMultiply); }

void UIRewardPanel::OnDestroy() { EventsController::OnSnakeFragEnterFinish.Remove(this, &UIRewardPanel::UpdateMultiply); }

void UIRewardPanel::OnDisable() {
  // The swing loops without end, so nothing else would stop it once the panel goes off.
  if (frameTween) frameTween->Kill();
}

void UIRewardPanel::PreUpdatePanel() {
  if (frame) frame->transform()->SetLocalEulerAngles(Vector3(0, 0, -20));
  // Not the field's initial 1: the first segment to enter must read "X 1!".
  multiplyCount = 0;
  if (multiplyText) {
    multiplyText->color = Color::White();
    multiplyText->text = "X " + UINumberFormat::General(multiplyCount);
  }
}

void UIRewardPanel::UpdatePanel() {
  if (!frame) return;
  // Showing the panel twice without this would leave two endless tweens turning one frame.
  if (frameTween) frameTween->Kill();
  frameTween = engine::Tweens::LocalRotate(frame->transform(), Vector3(0, 0, 20), 1.0f);
  frameTween->SetLoops(-1, engine::LoopType::Yoyo);
}

void UIRewardPanel::UpdateMultiply() {
  multiplyCount += 1;
  float segments = static_cast<float>(UIGameReadout::SnakeSegments());
  // With 20 segments the fifth gives 5 / 20 = 0.25, a quarter of the way to red. Counts beyond the
  // snake's length stay at 1.
  float k = std::clamp(multiplyCount / segments, 0.0f, 1.0f);  // a count over no segments is all red
  textColor = Color::Lerp(Color::White(), Color(1, 0, 0, 1), k);
  if (textTween && textTween->IsActive()) textTween->Kill();
  if (!multiplyText) return;
  multiplyText->text = "X " + UINumberFormat::General(multiplyCount) + "!";
  multiplyText->color = textColor;
  engine::Ref<UIRewardPanel> self = this;
  engine::Ref<engine::Text> text = multiplyText;
  textTween = engine::Tweens::Scale(multiplyText->transform(), Vector3(1.5f), 0.2f);
  // The callbacks run later, when the panel or the text may be gone, so they hold Refs and test
  // them first.
  textTween->OnComplete([self, text] {
    if (!text) return;
    engine::Tweens::Scale(text->transform(), Vector3(1), 0.1f)->OnComplete([self] {
      if (self) self->textTween = nullptr;
    });
  });
}

SERPENT_REGISTER(UIRewardPanel) {
  type.Field("multiplyText", &UIRewardPanel::multiplyText);
  type.Field("multiplyCount", &UIRewardPanel::multiplyCount);
  type.Field("textColor", &UIRewardPanel::textColor);
  type.Field("frame", &UIRewardPanel::frame);
  type.Method("PreUpdatePanel", &UIRewardPanel::PreUpdatePanel);
  type.Method("UpdatePanel", &UIRewardPanel::UpdatePanel);
  type.Method("UpdateMultiply", &UIRewardPanel::UpdateMultiply);
}
