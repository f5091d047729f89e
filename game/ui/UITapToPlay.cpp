#include "game/ui/UITapToPlay.h"

#include "engine/core/Tween.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/EventsController.h"
#include "game/core/PlayerData.h"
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
  if (levelText) levelText->text = "LEVEL " + std::to_string(PlayerData::curSceneIndex() + 1);
}

void UITapToPlay::UpdateCoinsCountText() {
  if (coinsCount) coinsCount->text = UINumberFormat::General(PlayerData::playerMoney());
}

void UITapToPlay::UpdateCoinsSmooth(float value) {
  if (!gameObject()->activeInHierarchy()) return;
  float from = PlayerData::playerMoney();  // still the old total
  engine::Ref<engine::Text> text = coinsCount;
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
  type.Method("PreUpdatePanel", &UITapToPlay::PreUpdatePanel);
  type.Method("UpdateCoinsCountText", &UITapToPlay::UpdateCoinsCountText);
  type.Method("UpdatePanel", &UITapToPlay::UpdatePanel);
  type.Method("OpenShop", &UITapToPlay::OpenShop);
}
