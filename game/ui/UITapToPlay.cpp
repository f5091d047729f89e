/*
 * Fills the tap-to-play screen from the player's data and the challenge state, and passes its
 * controls on to the shop and the challenge mode. PreUpdatePanel writes each text afresh, while
 * UpdateCoinsSmooth animates the coin total between refreshes. That animation hangs on the money
 * event, which Awake subscribes to and OnDestroy leaves with the same object and method pair. Each
 * text reference may be empty and is tested before use.
 */
#include "game/ui/UITapToPlay.h"

#include "engine/core/Tween.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/ChallengeMode.h"
#include "game/core/EventsController.h"
#include "game/core/PlayerData.h"
#include "game/core/SceneController.h"
#include "game/ui/UINumberFormat.h"
#include "game/ui/UIShopPanel.h"

engine::Ref<UITapToPlay> UITapToPlay::get;

void UITapToPlay::Awake() {
  EventsController::OnMoneyChangeValue.Add(this, &UITapToPlay::UpdateCoinsSmooth);
  get = this;
}

void UITapToPlay::OnDestroy() { EventsController::OnMoneyChangeValue.Remove(this, &UITapToPlay::UpdateCoinsSmooth); }

void UITapToPlay::PreUpdatePanel() {
  UpdateCoinsCountText();
  const bool challenge = ChallengeMode::active();
  // The scene index counts from zero, so index 0 reads "LEVEL 1".
  if (levelText) levelText->text = challenge ? "CHALLENGE" : "LEVEL " + std::to_string(PlayerData::curSceneIndex() + 1);
  // The caption names the mode the control leads to, so it is the opposite of the heading above.
  if (challengeLabel) challengeLabel->text = challenge ? "LEVELS" : "CHALLENGE";
  if (challengeInfo) {
    std::string info;
    if (challenge) {
      info = "#" + std::to_string(ChallengeMode::seed());
      // A seed with no stored best leaves only "#" and the number.
      if (auto best = ChallengeMode::Best(ChallengeMode::seed())) info += "  BEST " + ChallengeMode::Describe(*best);
    }
    challengeInfo->text = info;
  }
}

void UITapToPlay::ToggleChallenge() {
  // The mode is switched before the reload, so the scene that comes up reads the new state.
  if (ChallengeMode::active()) ChallengeMode::End();
  else ChallengeMode::Begin(ChallengeMode::TodaySeed());
  SceneController::ReloadScene();
}

void UITapToPlay::UpdateCoinsCountText() {
  if (coinsCount) coinsCount->text = UINumberFormat::General(PlayerData::playerMoney());
}

void UITapToPlay::UpdateCoinsSmooth(float value) {
  // A hidden screen needs no count-up, because PreUpdatePanel writes the stored total.
  if (!gameObject()->activeInHierarchy()) return;
  float from = PlayerData::playerMoney();  // still the old total
  engine::Ref<engine::Text> text = coinsCount;
  // With 120 coins stored and a value of 30, the text runs from 120 to 150 in 0.3 s. The callback
  // holds its own reference to the text and tests it at each step.
  engine::Tweens::Float(from, from + value, 0.3f, [text](float v) {
    if (text) text->text = UINumberFormat::Fixed0(v);
  })->SetTarget(this);
}

void UITapToPlay::OpenShop() {
  // The shop panel is off until first opened, so it is reached through the data, not its get.
  UIShopPanel* shop = shopPanel ? shopPanel.Get() : UIShopPanel::get.Get();
  if (shop) shop->Open();
}

SERPENT_REGISTER(UITapToPlay) {
  type.Field("coinsCount", &UITapToPlay::coinsCount);
  type.Field("levelText", &UITapToPlay::levelText);
  type.Field("skillPanel", &UITapToPlay::skillPanel);
  type.Field("shopPanel", &UITapToPlay::shopPanel);
  type.Field("challengeLabel", &UITapToPlay::challengeLabel);
  type.Field("challengeInfo", &UITapToPlay::challengeInfo);
  type.Method("PreUpdatePanel", &UITapToPlay::PreUpdatePanel);
  type.Method("UpdateCoinsCountText", &UITapToPlay::UpdateCoinsCountText);
  type.Method("UpdatePanel", &UITapToPlay::UpdatePanel);
  type.Method("OpenShop", &UITapToPlay::OpenShop);
  type.Method("ToggleChallenge", &UITapToPlay::ToggleChallenge);
}
