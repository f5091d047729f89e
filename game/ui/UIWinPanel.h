// The win screen's content: segments kept over the level's maximum, and the coins won counting
// up. Starting that count-up is also what credits the level's coins to the player.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

class UIWinPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> fragmentsText;

  // For the panel's OnCallShow: "0" coins and the segments "n/m".
  void PreUpdatePanel();
  void ShowFragments();
  // For the panel's OnShow: credits levelMoney x segments and counts the text up to it.
  void UpdatePanel();
  void ShowMoney();
};
