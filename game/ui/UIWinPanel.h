// The win screen's content: segments kept over the level's maximum, how the reward is made
// (the level's coins per segment x the segments that crossed the finish), the coins won counting
// up, and then the player's new total. The coins themselves are credited at the win (PayLevelReward, called by the UI controller
// on OnGameOver(Win)), so a tap on NEXT during the screen's pop-in, or a quit during the finish
// run, can never skip them; the count-up only shows them. After a challenge the card says so:
// the title, the seed and the run's time, and either "NEW BEST!" or the best it did not beat.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class GameController;

namespace engine {
class Text;
}

class UIWinPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> fragmentsText;
  engine::Ref<engine::Text> rewardText;  // "10 x 15"
  engine::Ref<engine::Text> totalText;   // "TOTAL 1234", once the count-up has ended
  engine::Ref<engine::Text> titleText;      // the level's title, or the challenge's
  engine::Ref<engine::Text> praiseText;     // the level's praise, or "NEW BEST!"
  engine::Ref<engine::Text> challengeText;  // "#seed  86.1 S  BEST 52 IN 80.0 S"; empty for a level

  // For the panel's OnCallShow: "0" coins and the segments "n/m".
  void PreUpdatePanel();
  void ShowFragments();
  // For the panel's OnShow: counts the text up to the level's reward (paying it here only if
  // the win did not, which the game's flow never leaves undone).
  void UpdatePanel();
  void ShowMoney();
  // The card's title, praise and challenge line for what was won.
  void ShowChallenge();

  // Credits levelMoney x the snake's segments, cut toward zero, once per level (per live
  // GameController); returns the uncut product, the figure the count-up runs to. A second call
  // in the same level pays nothing and returns the first figure.
  static float PayLevelReward();
  // levelMoney x segments as paid: "10 x 15" (levelMoney in general number format).
  static std::string RewardFormula();

 private:
  // The level's own texts, as the panel's data has them, for a level after a challenge.
  std::optional<std::string> levelTitle_, levelPraise_;

  static engine::Ref<GameController> paidLevel_;
  static float paidReward_;
  static float paidLevelMoney_;
  static int paidSegments_;
};
