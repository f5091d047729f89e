/*
 * Runs a panel's show and hide: Show leads to ShowPanel and Hide to HideNoEvent, and both branch
 * on animationType to a tween, the state machine or a plain switch. OnCallShow and OnCallHide fire
 * before the animation; the end events come from tween completions, or at once without animation,
 * and the animator paths raise none. The size and fade starts all go through BeginAnimation, whose
 * counter lets the completions of an older animation see that they are stale. Update counts down
 * the hold time and advances the state machine.
 */
#include "game/ui/UIPanel.h"

#include <algorithm>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"
#include "game/ui/UIController.h"

using engine::Ref;
using engine::Vector3;

std::vector<Ref<UIPanel>> UIPanel::all;
std::vector<Ref<UIPanel>> UIPanel::uiPanelStack;

namespace {
// A list of weak references, without the given panel and without references gone stale.
void RemoveFrom(std::vector<Ref<UIPanel>>& list, const UIPanel* panel) {
  list.erase(std::remove_if(list.begin(), list.end(), [panel](const Ref<UIPanel>& p) { return !p || p.Get() == panel; }),
             list.end());
}
}  // namespace

void UIPanel::Awake() {
  if (!animator) animator = GetComponent<engine::Animator>();
  unscaledTime = true;
  all.push_back(this);
  // The panel moves to its parent's origin, wherever its data placed it.
  transform()->SetLocalPosition(Vector3(0));
}

void UIPanel::OnEnable() { EnsureCanvasGroup(); }

void UIPanel::Update() {
  // The timer goes first, so a delayed hide it releases sets its trigger before this frame's state
  // machine step.
  HoldPanelTimer();
  UpdateAnimator();
}

void UIPanel::UpdateAnimator() {
  engine::Animator* a = animator.Get();
  if (animationType != AnimationType::Animator || !a || !a->controller) return;
  // Panels ignore the game's time scale: the panel is the state machine's clock.
  if (a->enabled()) a->SetEnabled(false);
  a->Evaluate(engine::Time::unscaledDeltaTime());
  // The flag matters as much as the state: a panel resting in Hidden when it is shown could
  // otherwise be turned off again before its "Show" trigger was taken. The transition test waits
  // until the machine has come to rest.
  if (animatorHiding_ && a->currentStateName() == kHiddenState && !a->IsInTransition()) {
    animatorHiding_ = false;
    gameObject()->SetActive(false);
  }
}

void UIPanel::OnDestroy() { RemoveFrom(all, this); }

// Adds a group when the object has none, which is why QuickShow and the fades use the result
// without a null check.
engine::CanvasGroup* UIPanel::EnsureCanvasGroup() {
  if (!canvasGroup) {
    engine::CanvasGroup* g = GetComponent<engine::CanvasGroup>();
    canvasGroup = g ? g : gameObject()->AddComponent<engine::CanvasGroup>();
  }
  return canvasGroup.Get();
}

// Example: a hide begins while size show number 4 is in its first step. The counter goes to 5,
// completing the tween runs the show's callback, IsCurrent(4) is false, and neither the second
// step nor OnShow follows. Raising the counter after the completion would let the old chain go on.
void UIPanel::BeginAnimation() {
  ++animation_;  // the completions run below find themselves stale and stop there
  if (engine::Runtime* r = engine::Runtime::Current(); r && tween) r->tweens().Complete(tween->gameObject());
  // A fade-out left running under a fade-in would take the panel down after the show.
  if (engine::TweenPtr f = fade_.lock()) f->Complete();
  fade_.reset();
  // The custom steps are a routine that does not look at the counter, so they need a stop of their
  // own.
  customSteps_.Stop();
}

// An active object under an inactive parent stays out of sight, so every ancestor is switched on,
// up to the root. A later hide does not switch them off again.
void UIPanel::ActivateParents() {
  for (engine::Transform* p = transform()->parent(); p; p = p->parent()) p->gameObject()->SetActive(true);
}

engine::Routine UIPanel::IEShowPanel(UIPanel* panel, bool /*hideOthers*/) {
  return panel ? panel->ShowPanelStep() : engine::Routine();
}

engine::Routine UIPanel::ShowPanelStep() {
  ShowPanel();
  co_return;
}

void UIPanel::Show() {
  // The controller hosts the routine; its single step runs inside StartRoutine. Without a
  // running controller (a panel on its own) the same step runs here.
  UIController* host = UIController::get.Get();
  if (host && host->isActiveAndEnabled())
    host->StartRoutine(IEShowPanel(this, true));
  else
    ShowPanel();
}

void UIPanel::ShowPanel() {
  // Raised before anything appears, so listeners can fill in the content first.
  OnCallShow.Invoke();
  engine::Log::Info("Show: " + gameObject()->name());
  EnsureCanvasGroup();
  // Each show restarts the guaranteed time; with a setting of 0 or less the remaining time is left
  // as it is.
  if (panelShowHoldTime > 0) _panelShowHoldTime = panelShowHoldTime;
  switch (animationType) {
    case AnimationType::TweenSize: TweenSizeShow(); break;
    case AnimationType::Animator: AnimatorShow(); break;
    case AnimationType::Fade: TweenFadeShow(); break;
    case AnimationType::noAnimation:
      gameObject()->SetActive(true);
      OnShow.Invoke();
      break;
    case AnimationType::TweenSlide: break;
  }
  ActivateParents();
}

// Shows at full opacity whatever the animation style, and starts no hold time. Both events fire
// before the object is switched on, so listeners must not count on an active panel.
void UIPanel::QuickShow() {
  EnsureCanvasGroup()->alpha = 1;
  OnCallShow.Invoke();
  OnShow.Invoke();
  gameObject()->SetActive(true);
}

// While the guaranteed time runs, the request is only noted in delayHold, and HoldPanelTimer calls
// Hide again when the time is up. OnCallHide is raised by the call that goes through, not by the
// one put off.
void UIPanel::Hide() {
  if (_panelShowHoldTime > 0) {
    delayHold = true;
    return;
  }
  OnCallHide.Invoke();
  HideNoEvent();
  delayHold = false;
}

// Ignores the hold time and leaves out OnCallHide only; the size, fade and unanimated styles still
// raise their end event.
void UIPanel::HideNoEvent() {
  EnsureCanvasGroup();
  switch (animationType) {
    case AnimationType::TweenSize: TweenSizeHide(); break;
    case AnimationType::Animator: AnimatorHide(); break;
    case AnimationType::Fade: TweenFadeHide(); break;
    case AnimationType::noAnimation:
      gameObject()->SetActive(false);
      OnHide.Invoke();
      break;
    case AnimationType::TweenSlide: break;
  }
}

void UIPanel::SetActive(bool isActive) {
  if (isActive)
    Show();
  else
    Hide();
}

// Makes the next size hide end in OnHideWithShowNext instead of OnHide. The other styles do not
// read the flag, and a default size show that finishes clears it, so set it after the show.
void UIPanel::OpenNextPanelWithoutHideEvent() { canOpenNextPanel = true; }

// Despite the name it raises no event: the object goes off at once, without animation.
void UIPanel::HideEvent() { gameObject()->SetActive(false); }

// The front entry counts as the panel just finished with: a queue of A, B becomes B, and B is
// shown. If the new front is a stale reference, this call shows nothing.
void UIPanel::ShowNextQueuePanel() {
  if (uiPanelStack.empty()) return;
  uiPanelStack.erase(uiPanelStack.begin());
  if (!uiPanelStack.empty())
    if (UIPanel* next = uiPanelStack.front().Get()) next->Show();
}

void UIPanel::SetTweenAnimation() {
  animationType = AnimationType::TweenSize;
  // Drops a pending Animator hide, which could otherwise end the panel after a switch back to that
  // style.
  animatorHiding_ = false;
  if (engine::Animator* a = animator.Get()) {
    a->SetController(nullptr);
    a->SetEnabled(true);  // no longer driven by the panel
  }
}

void UIPanel::SetAnimatorAnimation() {
  animationType = AnimationType::Animator;
  if (engine::Animator* a = animator.Get()) a->SetController(animatorController);
}

// Grows the tween child from zero to defaultShowSizeVector and then settles it at 1: with the
// defaults, up to 1.2 in 0.15 s and back in another 0.15 s, with OnShow after that.
void UIPanel::TweenSizeShow() {
  if (!tween) {
    engine::Log::Error("Tween Ref is NULL in " + gameObject()->name(), this);
    return;
  }
  BeginAnimation();
  gameObject()->SetActive(true);
  engine::Transform* t = tween->transform();
  t->SetLocalScale(Vector3(0));
  if (!customShowStepsVector.empty()) {
    // Custom steps replace both default steps; the handle is kept so that BeginAnimation can stop
    // them.
    customSteps_ = StartRoutine(ETweeSizeShow());
    return;
  }
  Ref<UIPanel> self = this;
  Ref<engine::RectTransform> target = tween;
  // Copied into the completions, which compare the number they started under with the newest one.
  const unsigned animation = animation_;
  engine::Tweens::Scale(t, defaultShowSizeVector, timeToTweenAction)
      ->SetUpdate(unscaledTime)
      .OnComplete([self, target, animation] {
        if (!self || !target || !self->IsCurrent(animation)) return;
        engine::Tweens::Scale(target->transform(), Vector3(1), self->timeToTweenAction)
            ->SetUpdate(self->unscaledTime)
            .OnComplete([self, animation] {
              if (!self || !self->IsCurrent(animation)) return;
              self->OnShow.Invoke();
              self->canOpenNextPanel = false;
            });
      });
}

engine::Routine UIPanel::ETweeSizeShow() {
  // The counter moves only when a step tween completes; a step that has not completed when the
  // wait is over is tweened again.
  auto step = std::make_shared<size_t>(0);
  // The counter is shared because a step tween may complete after the routine itself has ended.
  while (*step < customShowStepsVector.size()) {
    if (!tween) co_return;
    engine::Tweens::Scale(tween->transform(), customShowStepsVector[*step], timeToTweenAction)->OnComplete([step] { ++*step; });
    co_await engine::WaitRealSeconds(timeToTweenAction);
    // Tweens advance after routines within a frame: look at the counter once this frame's
    // tweens have run, so a step tween ending in the same frame as the wait counts.
    co_await engine::EndOfFrame();
  }
}

void UIPanel::TweenFadeShow() {
  if (!tween) {
    engine::Log::Error("Tween Ref is NULL in " + gameObject()->name(), this);
    return;
  }
  BeginAnimation();
  gameObject()->SetActive(true);
  // A size hide leaves the child at scale 0, and a fade over that would show nothing.
  tween->transform()->SetLocalScale(Vector3(1));
  engine::CanvasGroup* group = EnsureCanvasGroup();
  group->alpha = 0;
  Ref<UIPanel> self = this;
  const unsigned animation = animation_;
  engine::TweenPtr fade = engine::Tweens::Fade(group, 1, timeToTweenAction);
  // The fade runs on the panel's group, not on the tween child, so completing the child's tweens
  // does not reach it; BeginAnimation finds it through this pointer.
  fade_ = fade;
  fade->SetUpdate(unscaledTime).OnComplete([self, animation] {
    if (self && self->IsCurrent(animation)) self->OnShow.Invoke();
  });
}

void UIPanel::AnimatorShow() {
  gameObject()->SetActive(true);
  // Calls off a hide under way, so that UpdateAnimator does not turn the panel off under the new
  // show.
  animatorHiding_ = false;
  engine::Animator* a = animator.Get();
  if (!a || !a->controller) return;
  a->ResetTrigger("Hide");  // the newest call wins: a hide not yet taken is dropped
  a->SetTrigger("Show");
}

// Swells the child to defaultHideSizeVector, then shrinks it to zero; with the defaults the object
// goes off after about 0.3 s.
void UIPanel::TweenSizeHide() {
  if (!tween) {
    engine::Log::Error("Tween Ref is NULL", this);
    return;
  }
  BeginAnimation();
  EnsureCanvasGroup()->alpha = 1;
  Ref<UIPanel> self = this;
  Ref<engine::RectTransform> target = tween;
  const unsigned animation = animation_;
  engine::Tweens::Scale(tween->transform(), defaultHideSizeVector, timeToTweenAction)
      ->SetUpdate(unscaledTime)
      .OnComplete([self, target, animation] {
        if (!self || !target || !self->IsCurrent(animation)) return;
        engine::Tweens::Scale(target->transform(), Vector3(0), self->timeToTweenAction)
            ->SetUpdate(self->updateType, self->unscaledTime)
            .OnComplete([self, animation] {
              if (!self || !self->IsCurrent(animation)) return;
              // Off before the event: a listener that shows this panel again would otherwise have
              // its show undone.
              self->gameObject()->SetActive(false);
              if (self->canOpenNextPanel) {
                self->OnHideWithShowNext.Invoke();
                self->canOpenNextPanel = false;
              } else {
                self->OnHide.Invoke();
              }
            });
      });
}

void UIPanel::TweenFadeHide() {
  if (!tween) {
    engine::Log::Error("Tween Ref is NULL", this);
    return;
  }
  BeginAnimation();
  engine::CanvasGroup* group = EnsureCanvasGroup();
  group->alpha = 1;
  Ref<UIPanel> self = this;
  const unsigned animation = animation_;
  // The fade-out has its own fixed length, whatever timeToTweenAction says.
  engine::TweenPtr fade = engine::Tweens::Fade(group, 0, 0.3f);
  fade_ = fade;
  fade->SetUpdate(unscaledTime).OnComplete([self, animation] {
    if (!self || !self->IsCurrent(animation)) return;
    self->gameObject()->SetActive(false);
    self->OnHide.Invoke();
  });
}

void UIPanel::AnimatorHide() {
  engine::Animator* a = animator.Get();
  if (!a || !a->controller) return;
  a->ResetTrigger("Show");
  a->SetTrigger("Hide");
  // The object stays on here; UpdateAnimator turns it off when the machine rests in the hidden
  // state.
  animatorHiding_ = true;
}

// With a hold of 1 s and a hide asked for at 0.4 s, the hide waits about 0.6 s of scaled time and
// goes through on the first update that finds nothing left to run.
void UIPanel::HoldPanelTimer() {
  if (_panelShowHoldTime > 0) {
    _panelShowHoldTime -= engine::Time::deltaTime();
  } else if (delayHold) {
    Hide();
    // Reloaded only after Hide: with time on the clock Hide would put itself off again.
    _panelShowHoldTime = panelShowHoldTime;
  }
}

SERPENT_REGISTER(UIPanel) {
  // The numbers repeat the values of AnimationType in the header and have to change with them.
  engine::RegisterEnum<UIPanel::AnimationType>(
      {{"TweenSize", 0}, {"TweenSlide", 1}, {"Animator", 2}, {"Fade", 3}, {"noAnimation", 4}});
  engine::RegisterEnum<engine::UpdateType>({{"Normal", 0}, {"Late", 1}, {"Fixed", 2}, {"Manual", 3}});
  type.Field("tween", &UIPanel::tween);
  type.Field("animationType", &UIPanel::animationType);
  type.Field("animator", &UIPanel::animator);
  type.Field("animatorController", &UIPanel::animatorController);
  type.Field("unscaledTime", &UIPanel::unscaledTime);
  type.Field("panelShowHoldTime", &UIPanel::panelShowHoldTime);
  type.Field("_panelShowHoldTime", &UIPanel::_panelShowHoldTime);
  type.Field("updateType", &UIPanel::updateType);
  type.Field("timeToTweenAction", &UIPanel::timeToTweenAction);
  type.Field("defaultShowSizeVector", &UIPanel::defaultShowSizeVector);
  type.Field("defaultHideSizeVector", &UIPanel::defaultHideSizeVector);
  type.Field("customShowStepsVector", &UIPanel::customShowStepsVector);
  // Registering the events as fields lets level data attach listeners to them.
  type.Field("OnShow", &UIPanel::OnShow);
  type.Field("OnHide", &UIPanel::OnHide);
  type.Field("OnHideWithShowNext", &UIPanel::OnHideWithShowNext);
  type.Field("OnCallShow", &UIPanel::OnCallShow);
  type.Field("OnCallHide", &UIPanel::OnCallHide);
  type.Field("canOpenNextPanel", &UIPanel::canOpenNextPanel);
  type.Field("canvasGroup", &UIPanel::canvasGroup);
  type.Field("delayHold", &UIPanel::delayHold);
  type.Method("Show", &UIPanel::Show);
  type.Method("ShowPanel", &UIPanel::ShowPanel);
  type.Method("QuickShow", &UIPanel::QuickShow);
  type.Method("Hide", &UIPanel::Hide);
  type.Method("HideNoEvent", &UIPanel::HideNoEvent);
  type.Method("SetActive", &UIPanel::SetActive);
  type.Method("OpenNextPanelWithoutHideEvent", &UIPanel::OpenNextPanelWithoutHideEvent);
  type.Method("HideEvent", &UIPanel::HideEvent);
  type.Method("ShowNextQueuePanel", &UIPanel::ShowNextQueuePanel);
  type.Method("SetTweenAnimation", &UIPanel::SetTweenAnimation);
  type.Method("SetAnimatorAnimation", &UIPanel::SetAnimatorAnimation);
  type.Method("ShowAdditive", &UIPanel::ShowAdditive);
  type.Method("TweenSlideShow", &UIPanel::TweenSlideShow);
  type.Method("TweenSlideHide", &UIPanel::TweenSlideHide);
}
