/*
 * Feeds the in-game HUD: every frame it copies the figures of UIGameReadout into the texts and the
 * bar's fill, and on an enemy kill it flies one praise word across the screen. Awake subscribes to
 * the game events and OnDestroy takes the same handlers off, so the two lists must stay matched.
 * The level text doubles as memory: once filled, it is left unwritten while the game is over.
 */
#include "game/ui/UIGameplayPanel.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"
#include "game/core/CoreController.h"
#include "game/level/ChallengeRun.h"
#include "game/ui/UIGameReadout.h"
#include "game/ui/UINumberFormat.h"

engine::Ref<UIGameplayPanel> UIGameplayPanel::get;

void UIGameplayPanel::Awake() {
  EventsController::OnGameOver.Add(this, &UIGameplayPanel::OnGameOver);
  EventsController::OnEnemyKilled.Add(this, &UIGameplayPanel::ShowCoolText);
  get = this;
}

void UIGameplayPanel::OnDestroy() {
  EventsController::OnGameOver.Remove(this, &UIGameplayPanel::OnGameOver);
  EventsController::OnEnemyKilled.Remove(this, &UIGameplayPanel::ShowCoolText);
}

void UIGameplayPanel::Init() { get = this; }

void UIGameplayPanel::LateUpdate() {
  UpdateReadouts();
  if (!lvlProgress) return;
  float distance = 0, length = 0;
  // Both reads must succeed and the length must be above zero before the division; otherwise the
  // bar keeps its last fill. A head 30 m along a 120 m spline fills 0.25.
  if (UIGameReadout::HeadDistance(distance) && UIGameReadout::MainSplineLength(length) && length > 0)
    lvlProgress->fillAmount = distance / length;
}

// Filling the texts here gives the panel current figures without waiting for the next LateUpdate.
void UIGameplayPanel::PreUpdatePanel() {
  if (levelProgressPanel) levelProgressPanel->alpha = 1;
  UpdateReadouts();
}

void UIGameplayPanel::UpdateReadouts() {
  // The level is the one being played until the next scene load, though a win has already
  // stored the next index: the text keeps what it showed since the panel opened.
  // A challenge track is no level of the player's: it shows its seed, as the tap-to-play screen.
  if (levelText && (levelText->text.empty() || CoreController::gameState != EGameState::GameOver)) {
    // The empty-text test above lets a panel first filled after the game is over still get its
    // level once; from then on the text stands.
    const ChallengeRun* challenge = UIGameReadout::Challenge();
    levelText->text = challenge ? "CHALLENGE\n#" + std::to_string(challenge->seed)
                                : "LEVEL " + std::to_string(UIGameReadout::LevelNumber());
  }
  // Coins and segments have no such guard and go on changing after the game is over.
  if (coinsText) coinsText->text = UINumberFormat::General(UIGameReadout::Coins());
  if (segmentsText) segmentsText->text = std::to_string(UIGameReadout::SnakeSegments());
}

void UIGameplayPanel::ShowCoolText() {
  // A kill while a word is in flight adds nothing. The reference is weak and reads as empty once
  // the word's object is destroyed, which is what lets the next word through; nothing resets it by
  // hand.
  if (currentCoolText || !coolTextPrefab) return;
  engine::Transform* parent = coolTextParent ? &coolTextParent->transform() : transform();
  engine::SceneObject* word = engine::Instantiate(coolTextPrefab, parent);
  if (!word) return;
  engine::Text* text = word->GetComponent<engine::Text>();
  engine::RectTransform* rect = word->GetComponent<engine::RectTransform>();
  if (!text || !rect) {
    // currentCoolText is not set yet, so a prefab without a text or a rectangle does not block
    // later kills.
    engine::Destroy(word);
    return;
  }
  currentCoolText = text;
  // Two independent draws: the word and its colour.
  if (!coolWords.empty()) text->text = coolWords[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(coolWords.size())))];
  // As with the words, an empty list leaves the prefab's own value in place.
  if (!coolWordsColors.empty())
    text->color = coolWordsColors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(coolWordsColors.size())))];
  word->SetActive(true);
  // In from the left, swell, out to the right, gone 0.2 s later: about 1.35 s on screen.
  engine::Ref<engine::RectTransform> r = rect;
  // Each completion starts the next step and holds only the weak reference r, as the word can be
  // destroyed between steps.
  engine::Tweens::AnchorPosX(rect, 0, 0.15f)->SetUpdate(true).OnComplete([r] {
    if (!r) return;
    engine::Tweens::Scale(r->transform(), engine::Vector3(1.25f), 0.7f)->SetUpdate(true).OnComplete([r] {
      if (!r) return;
      engine::Tweens::AnchorPosX(r.Get(), 1000, 0.3f)->SetUpdate(true).OnComplete([r] {
        if (r) engine::Destroy(r->gameObject(), 0.2f);
      });
    });
  });
}

// The registered names are plain strings, so renaming a C++ member does not rename them.
SERPENT_REGISTER(UIGameplayPanel) {
  type.Field("levelProgressPanel", &UIGameplayPanel::levelProgressPanel);
  type.Field("lvlProgress", &UIGameplayPanel::lvlProgress);
  type.Field("sessionCoinsCount", &UIGameplayPanel::sessionCoinsCount);
  type.Field("coolWords", &UIGameplayPanel::coolWords);
  type.Field("coolWordsColors", &UIGameplayPanel::coolWordsColors);
  type.Field("coolTextPrefab", &UIGameplayPanel::coolTextPrefab);
  type.Field("coolTextParent", &UIGameplayPanel::coolTextParent);
  type.Field("levelText", &UIGameplayPanel::levelText);
  type.Field("coinsText", &UIGameplayPanel::coinsText);
  type.Field("segmentsText", &UIGameplayPanel::segmentsText);
  type.Method("PreUpdatePanel", &UIGameplayPanel::PreUpdatePanel);
  type.Method("UpdateReadouts", &UIGameplayPanel::UpdateReadouts);
  type.Method("ShowCoolText", &UIGameplayPanel::ShowCoolText);
  type.Method("Init", &UIGameplayPanel::Init);
  type.Method("UpdatePanel", &UIGameplayPanel::UpdatePanel);
  type.Method("UpdateSessionCount", &UIGameplayPanel::UpdateSessionCount);
  type.Method("UpdateSessionCoinsText", &UIGameplayPanel::UpdateSessionCoinsText);
}
