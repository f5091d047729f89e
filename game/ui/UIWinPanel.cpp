/*
 * Fills the win card and credits the level's reward. PreUpdatePanel sets the starting texts, then
 * UpdatePanel runs the count-up through ShowMoney. Both the payment and the formula rest on the
 * static paid figures, which are tied to the GameController they were taken for. Whichever caller
 * reaches PayLevelReward first therefore fixes the numbers that later calls show.
 */
#include "game/ui/UIWinPanel.h"

#include <cstdio>

#include "engine/core/Tween.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/ChallengeMode.h"
#include "game/core/GameController.h"
#include "game/core/PlayerData.h"
#include "game/level/ChallengeRun.h"
#include "game/ui/UIGameReadout.h"
#include "game/ui/UINumberFormat.h"

void UIWinPanel::PreUpdatePanel() {
  if (coinsText) coinsText->text = "0";
  if (fragmentsText) fragmentsText->text = "0";
  if (totalText) totalText->text = "";
  ShowFragments();
  if (rewardText) rewardText->text = RewardFormula();
  ShowChallenge();
}

void UIWinPanel::ShowChallenge() {
  // The level's own texts are saved once, before the first overwrite below. Saving them again
  // after a challenge would keep "CHALLENGE WON!" as the level's title.
  if (titleText && !levelTitle_) levelTitle_ = titleText->text;
  if (praiseText && !levelPraise_) levelPraise_ = praiseText->text;
  const ChallengeRun* run = UIGameReadout::Challenge();
  // A run counts here only when it is both won and has a result, which is what makes reading
  // run->result below valid.
  const bool challenge = run && run->won && run->result;
  const bool newBest = challenge && run->newBest;
  if (titleText) titleText->text = challenge ? "CHALLENGE WON!" : levelTitle_.value_or("");
  if (praiseText) praiseText->text = newBest ? "NEW BEST!" : levelPraise_.value_or("");
  if (!challengeText) return;
  std::string line;
  if (challenge) {
    char time[32];
    // One decimal is kept, so 86.14 seconds reads "86.1 S".
    std::snprintf(time, sizeof time, "%.1f S", run->result->seconds);
    line = "#" + std::to_string(run->seed) + "  " + time;
    // Not beaten: the best that stands (the store holds it still).
    if (!newBest)
      if (auto best = ChallengeMode::Best(run->seed)) line += "  BEST " + ChallengeMode::Describe(*best);
  }
  challengeText->text = line;
}

void UIWinPanel::ShowFragments() {
  if (!fragmentsText) return;
  fragmentsText->text =
      std::to_string(UIGameReadout::SnakeSegments()) + "/" + UINumberFormat::General(UIGameReadout::LevelMaxSegments());
}

void UIWinPanel::UpdatePanel() { ShowMoney(); }

engine::Ref<GameController> UIWinPanel::paidLevel_;
float UIWinPanel::paidReward_ = 0;
float UIWinPanel::paidLevelMoney_ = 0;
int UIWinPanel::paidSegments_ = 0;

float UIWinPanel::PayLevelReward() {
  GameController* level = GameController::get.Get();
  // The live controller identifies the level. A repeated call returns the stored product before
  // any figure is read again or any coin added.
  if (level && paidLevel_.Get() == level) return paidReward_;
  paidLevelMoney_ = UIGameReadout::LevelMoney();
  paidSegments_ = UIGameReadout::SnakeSegments();
  // With 2.5 coins per segment and 15 segments the product is 37.5: 37 coins are credited, while
  // 37.5 is stored and returned.
  float product = paidLevelMoney_ * static_cast<float>(paidSegments_);
  paidLevel_ = level;
  paidReward_ = product;
  int reward = static_cast<int>(product);  // toward zero
  PlayerData::AddCoins(static_cast<float>(reward));
  return product;
}

std::string UIWinPanel::RewardFormula() {
  // Before the win has paid, the figures the payment would take.
  GameController* level = GameController::get.Get();
  // The null test matters before the first payment, when an absent level would otherwise equal the
  // empty paidLevel_.
  const bool paid = level && paidLevel_.Get() == level;
  const float money = paid ? paidLevelMoney_ : UIGameReadout::LevelMoney();
  const int segments = paid ? paidSegments_ : UIGameReadout::SnakeSegments();
  return UINumberFormat::General(money) + " x " + std::to_string(segments);
}

void UIWinPanel::ShowMoney() {
  if (coinsText) coinsText->text = "0";
  // Payment comes before the formula, so RewardFormula shows the figures that were paid even if
  // the segment count changes later.
  float product = PayLevelReward();
  if (rewardText) rewardText->text = RewardFormula();
  engine::Ref<engine::Text> text = coinsText;
  engine::Ref<engine::Text> total = totalText;
  // The callbacks hold references to the texts and test them when they run. The total is read only
  // when the count-up ends, by which time the reward is already in it.
  engine::Tweens::Float(0, product, 0.7f, [text](float v) {
    if (text) text->text = UINumberFormat::Whole(v);
  })->SetTarget(this).OnComplete([total] {
    if (total) total->text = "TOTAL " + UINumberFormat::General(UIGameReadout::Coins());
  });
}

SERPENT_REGISTER(UIWinPanel) {
  type.Field("coinsText", &UIWinPanel::coinsText);
  type.Field("fragmentsText", &UIWinPanel::fragmentsText);
  type.Field("rewardText", &UIWinPanel::rewardText);
  type.Field("totalText", &UIWinPanel::totalText);
  type.Field("titleText", &UIWinPanel::titleText);
  type.Field("praiseText", &UIWinPanel::praiseText);
  type.Field("challengeText", &UIWinPanel::challengeText);
  type.Method("PreUpdatePanel", &UIWinPanel::PreUpdatePanel);
  type.Method("ShowFragments", &UIWinPanel::ShowFragments);
  type.Method("UpdatePanel", &UIWinPanel::UpdatePanel);
  type.Method("ShowMoney", &UIWinPanel::ShowMoney);
  type.Method("ShowChallenge", &UIWinPanel::ShowChallenge);
}
