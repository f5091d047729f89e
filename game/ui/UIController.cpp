/*
 * Switches the interface's panels in response to the static events of EventsController. Awake
 * resets and closes the panels, then subscribes; from there the handlers show or hide single
 * panels, and OnDestroy unsubscribes. The remaining methods are direct switches for the loading
 * panel and the gameplay widgets. Unset references are skipped before use, so a scene can leave
 * panels out.
 */
#include "game/ui/UIController.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIGameplayPanel.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIWinPanel.h"

using EGameOverReason = EventsController::EGameOverReason;

engine::Ref<UIController> UIController::get;

void UIController::Awake() {
  // The latest controller to wake replaces the previous one here.
  get = this;
  ResetPanelsPosition();
  DisableAllPanels();
  engine::Log::Info("Tap UI Awake");
  EventsController::OnGameOver.Add(this, &UIController::OnGameOver);
  EventsController::OnTapToPlay.Add(this, &UIController::OnGameStart);
  EventsController::OnNewSceneLoaded.Add(this, &UIController::OnNewSceneLoaded);
  // Overwrites the static reference even when gameplayPanel is unset.
  UIGameplayPanel::get = gameplayPanel;
}

void UIController::Start() {
  if (tapToPlay) tapToPlay->QuickShow();
}

// Each Add in Awake needs its matching Remove here, because the events are static and outlive this
// object.
void UIController::OnDestroy() {
  EventsController::OnGameOver.Remove(this, &UIController::OnGameOver);
  EventsController::OnTapToPlay.Remove(this, &UIController::OnGameStart);
  EventsController::OnNewSceneLoaded.Remove(this, &UIController::OnNewSceneLoaded);
}

void UIController::OnGameStart() {
  engine::Log::Info("Tap to play UI");
  if (playerGamePanel) playerGamePanel->Show();
}

void UIController::OnGameOver(EGameOverReason overReason) {
  // A win opens no panel from here; reasons other than Lose and Win change nothing.
  switch (overReason) {
    case EGameOverReason::Lose:
      if (playerGamePanel) playerGamePanel->Hide();
      if (losePanel) losePanel->Show();
      break;
    case EGameOverReason::Win:
      if (playerGamePanel) playerGamePanel->Hide();
      // Paid now, inside the win's own store transaction: nothing after this can lose it.
      UIWinPanel::PayLevelReward();
      break;
    default: break;
  }
}

void UIController::OnNewSceneLoaded() {
  DisableAllPanels();
  if (tapToPlay) tapToPlay->QuickShow();
}

void UIController::ResetPanelsPosition() {
  for (auto& p : allPanels)
    if (p)
      if (auto* rect = p->GetComponent<engine::RectTransform>()) rect->anchoredPosition = engine::Vector2(0, 0);
}

// Deactivates the objects directly, without going through each panel's Hide.
void UIController::DisableAllPanels() {
  for (auto& p : allPanels)
    if (p) p->gameObject()->SetActive(false);
}

void UIController::ShowLoadingPanel() {
  if (bootstrapPanel) bootstrapPanel->Show();
}

// The start camera goes off with the loading panel, and ShowLoadingPanel doesn't turn it back on.
void UIController::CloseLoadingPanel() {
  if (startCamera) startCamera->gameObject()->SetActive(false);
  if (bootstrapPanel) bootstrapPanel->Hide();
}

void UIController::EnableAllUI(bool enable) {
  for (auto& o : allGameplayUI)
    if (o) o->SetActive(enable);
  // The button's object isn't deactivated by this line: only its alpha changes, 1 or 0, and its
  // tint is reset to white.
  if (settingBtn) settingBtn->color = engine::Color(1, 1, 1, enable ? 1.0f : 0.0f);
}

void UIController::DisableAllUiExceptLvlProg() {
  // This order matters: if lvlProgressUI is also listed in allGameplayUI, hiding everything
  // afterwards would switch it off again.
  EnableAllUI(false);
  if (lvlProgressUI) lvlProgressUI->SetActive(true);
}

// The action is taken by value so that the coroutine keeps its own copy through the wait; whatever
// it captures by reference must still exist when it runs.
engine::Routine UIController::CallDelayAction(float delay, std::function<void()> action) {
  co_await engine::WaitRealSeconds(delay);
  if (action) action();
}

// The strings are the registered keys, separate from the C++ names, so renaming a member leaves
// its key unchanged unless the string is edited too.
SERPENT_REGISTER(UIController) {
  type.Field("allPanels", &UIController::allPanels);
  type.Field("bootstrapPanel", &UIController::bootstrapPanel);
  type.Field("playerGamePanel", &UIController::playerGamePanel);
  type.Field("gameplayPanel", &UIController::gameplayPanel);
  type.Field("winPanel", &UIController::winPanel);
  type.Field("losePanel", &UIController::losePanel);
  type.Field("tapToPlay", &UIController::tapToPlay);
  type.Field("loadingPanel", &UIController::loadingPanel);
  type.Field("rewardPanel", &UIController::rewardPanel);
  type.Field("startCamera", &UIController::startCamera);
  type.Field("allGameplayUI", &UIController::allGameplayUI);
  type.Field("lvlProgressUI", &UIController::lvlProgressUI);
  type.Field("settingBtn", &UIController::settingBtn);
  type.Method("ShowLoadingPanel", &UIController::ShowLoadingPanel);
  type.Method("CloseLoadingPanel", &UIController::CloseLoadingPanel);
  type.Method("EnableAllUI", &UIController::EnableAllUI);
  type.Method("DisableAllUiExceptLvlProg", &UIController::DisableAllUiExceptLvlProg);
  type.Method("DisableAllPanels", &UIController::DisableAllPanels);
  type.Method("ResetPanelsPosition", &UIController::ResetPanelsPosition);
}
