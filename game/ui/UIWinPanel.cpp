#include "game/ui/UIWinPanel.h"

#include "engine/core/Tween.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/ui/UIGameReadout.h"
#include "game/ui/UINumberFormat.h"

void UIWinPanel::PreUpdatePanel() {
  if (coinsText) coinsText->text = "0";
  if (fragmentsText) fragmentsText->text = "0";
  ShowFragments();
}

void UIWinPanel::ShowFragments() {
  if (!fragmentsText) return;
  fragmentsText->text =
      std::to_string(UIGameReadout::SnakeSegments()) + "/" + UINumberFormat::General(UIGameReadout::LevelMaxSegments());
}

void UIWinPanel::UpdatePanel() { ShowMoney(); }

engine::Ref<GameController> UIWinPanel::paidLevel_;
float UIWinPanel::paidReward_ = 0;

float UIWinPanel::PayLevelReward() {
  GameController* level = GameController::get.Get();
  if (level && paidLevel_.Get() == level) return paidReward_;
  float product = UIGameReadout::LevelMoney() * static_cast<float>(UIGameReadout::SnakeSegments());
  paidLevel_ = level;
  paidReward_ = product;
  int reward = static_cast<int>(product);  // toward zero
  PlayerData::AddCoins(static_cast<float>(reward));
  return product;
}

void UIWinPanel::ShowMoney() {
  if (coinsText) coinsText->text = "0";
  float product = PayLevelReward();
  engine::Ref<engine::Text> text = coinsText;
  engine::Tweens::Float(0, product, 0.7f, [text](float v) {
    if (text) text->text = UINumberFormat::Whole(v);
  })->SetTarget(this);
}

SERPENT_REGISTER(UIWinPanel) {
  type.Field("coinsText", &UIWinPanel::coinsText);
  type.Field("fragmentsText", &UIWinPanel::fragmentsText);
  type.Method("PreUpdatePanel", &UIWinPanel::PreUpdatePanel);
  type.Method("ShowFragments", &UIWinPanel::ShowFragments);
  type.Method("UpdatePanel", &UIWinPanel::UpdatePanel);
  type.Method("ShowMoney", &UIWinPanel::ShowMoney);
}
