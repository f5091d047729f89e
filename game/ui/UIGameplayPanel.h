// The in-game HUD's content: the level progress bar (the head's distance along the main spline
// over its length, every frame), the level number (a challenge's seed), the player's coins and the snake's segments
// (read every frame, so a segment eaten or lost shows at once), and a praise word that flies
// across the screen on a kill.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/core/EventsController.h"

namespace engine {
class CanvasGroup;
class Image;
class ObjectTemplate;
class SceneObject;
class Text;
}  // namespace engine

class UIGameplayPanel : public engine::Behaviour {
 public:
  engine::Ref<engine::CanvasGroup> levelProgressPanel;
  engine::Ref<engine::Image> lvlProgress;  // filled image, amount 0..1
  engine::Ref<engine::Text> sessionCoinsCount;  // not written by the game
  std::vector<std::string> coolWords;
  std::vector<engine::Color> coolWordsColors;
  std::shared_ptr<engine::ObjectTemplate> coolTextPrefab;  // a text, placed off screen to the left
  engine::Ref<engine::SceneObject> coolTextParent;
  engine::Ref<engine::Text> currentCoolText;
  engine::Ref<engine::Text> levelText;     // "LEVEL n", or "CHALLENGE" over "#seed"
  engine::Ref<engine::Text> coinsText;     // the coin total
  engine::Ref<engine::Text> segmentsText;  // segments now
  static engine::Ref<UIGameplayPanel> get;

  void PreUpdatePanel();
  // Level, coins and segments as they are now.
  void UpdateReadouts();
  void ShowCoolText();
  void Init();
  void UpdatePanel() {}
  void UpdateSessionCount() {}
  void UpdateSessionCoinsText() {}
  void OnGameOver(EventsController::EGameOverReason) {}

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
};
