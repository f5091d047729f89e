// The tap-to-play screen's content: the level number and the coin total, which counts up when
// coins are added while the screen is up, a control that opens the skin shop, and one that
// starts the day's challenge track (or, on a challenge, goes back to the levels). The control
// that starts the game is level data.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

class UIShopPanel;

class UITapToPlay : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> coinsCount;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::SceneObject> skillPanel;  // not used by the game
  engine::Ref<UIShopPanel> shopPanel;  // opened by the shop control
  engine::Ref<engine::Text> challengeLabel;  // the challenge control's caption
  engine::Ref<engine::Text> challengeInfo;   // the challenge's seed and best result
  static engine::Ref<UITapToPlay> get;

  // Fills the coin total and "LEVEL n"; for the panel's OnCallShow, and called by the location
  // loading.
  void PreUpdatePanel();
  void UpdateCoinsCountText();
  // On OnMoneyChangeValue, raised before the store adds `value`.
  void UpdateCoinsSmooth(float value);
  void UpdatePanel() {}
  // The shop control: the skin shop replaces this screen until it is closed.
  void OpenShop();
  // The challenge control: the day's challenge track, or back to the levels from a challenge;
  // either way the scene reloads into it.
  void ToggleChallenge();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
