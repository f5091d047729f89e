// The tap-to-play screen's content: the level number and the coin total, which counts up when
// coins are added while the screen is up, and a control that opens the skin shop. The control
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

 protected:
  void Awake() override;
  void OnDestroy() override;
};
