// A screen of the interface: a rectangle of the canvas shown and hidden with one of a few
// animation styles, raising UI events around the animation so that level data can hang content
// updates on them (fill texts when a show starts, start a count-up when it has finished).
//
// Visibility is the active state of the panel's own object. The size and fade styles animate the
// child `tween` (by convention the first child, named "Tween") and the panel's group opacity.
// Panel tweens use the tween facility's default ease and, since `unscaledTime` is forced on,
// run on real time, unaffected by the game's time scale.
//
// The Animator style hands show and hide to the panel's state machine: a show activates the
// panel and sets the trigger "Show", a hide sets "Hide". The machine's own animations end the
// panel: once a hide has brought it to rest in its state "Hidden", the panel's object is turned
// off. Like the tweens, the panel advances its state machine on real time (the animator's own
// frame update is left off meanwhile). Without a state machine the show only activates the
// panel and the hide does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/core/UIEvent.h"
#include "engine/math/Math.h"

namespace engine {
class Animator;
class AnimatorController;
class CanvasGroup;
class RectTransform;
}  // namespace engine

class UIPanel : public engine::Behaviour {
 public:
  enum class AnimationType : int32_t { TweenSize = 0, TweenSlide = 1, Animator = 2, Fade = 3, noAnimation = 4 };

  engine::Ref<engine::RectTransform> tween;
  AnimationType animationType = AnimationType::noAnimation;
  engine::Ref<engine::Animator> animator;  // from the panel's own object when unset
  std::shared_ptr<engine::AnimatorController> animatorController;  // installed by SetAnimatorAnimation
  bool unscaledTime = true;
  float panelShowHoldTime = 0;   // seconds on screen a show guarantees; 0 or less: none
  float _panelShowHoldTime = 0;  // seconds of that still to run (scaled time)
  engine::UpdateType updateType = engine::UpdateType::Normal;  // second step of the size hide
  float timeToTweenAction = 0.15f;  // seconds per size step and for the fade-in
  engine::Vector3 defaultShowSizeVector{1.2f, 1.2f, 1};
  engine::Vector3 defaultHideSizeVector{1.2f, 1.2f, 1};
  std::vector<engine::Vector3> customShowStepsVector;
  engine::UIEvent OnShow;
  engine::UIEvent OnHide;
  engine::UIEvent OnHideWithShowNext;
  engine::UIEvent OnCallShow;
  engine::UIEvent OnCallHide;
  bool canOpenNextPanel = false;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  bool delayHold = false;

  // The state a hide of the Animator style ends in; the panel goes off once it rests there.
  static constexpr const char* kHiddenState = "Hidden";

  // Every live panel (added on creation, removed on destruction).
  static std::vector<engine::Ref<UIPanel>> all;
  // Queue walked by ShowNextQueuePanel; the game itself never fills it.
  static std::vector<engine::Ref<UIPanel>> uiPanelStack;

  // The show routine the UI controller hosts; its only step shows the panel. hideOthers has no
  // effect.
  static engine::Routine IEShowPanel(UIPanel* panel, bool hideOthers);

  void Show();
  void ShowPanel();
  void QuickShow();
  void Hide();
  void HideNoEvent();
  void SetActive(bool isActive);
  void OpenNextPanelWithoutHideEvent();
  void HideEvent();
  void ShowNextQueuePanel();
  void SetTweenAnimation();
  void SetAnimatorAnimation();
  void ShowAdditive() {}
  void TweenSlideShow() {}
  void TweenSlideHide() {}

  // The steps the operations above are made of.
  void TweenSizeShow();
  engine::Routine ETweeSizeShow();
  void TweenFadeShow();
  void AnimatorShow();
  void TweenSizeHide();
  void TweenFadeHide();
  void AnimatorHide();
  void HoldPanelTimer();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::CanvasGroup* EnsureCanvasGroup();
  // Starts a size or fade animation: the tweens on `tween`, the panel's own fade and the custom
  // steps of the one running before are sent to their end and removed, without their later
  // steps or end event, so a show during a hide (or a hide during a show) ends as the newest
  // call asks. Other fades of the group are left alone.
  void BeginAnimation();
  // Whether `animation` is still the panel's newest animation.
  bool IsCurrent(unsigned animation) const { return animation == animation_; }
  void ActivateParents();
  // Advances the panel's state machine on real time; ends an Animator hide that has come to rest.
  void UpdateAnimator();
  // The single step of IEShowPanel. A member coroutine: clang cannot emit a static one under
  // the function sanitizer with coverage instrumentation (the fuzz build).
  engine::Routine ShowPanelStep();

  unsigned animation_ = 0;          // counts the size and fade animations started
  std::weak_ptr<engine::Tween> fade_;  // the panel's running fade on its group
  engine::RoutineHandle customSteps_;
  bool animatorHiding_ = false;  // an Animator hide waits for its state machine to finish
};
