/*
 * Writes the lose screen's texts from the challenge run if there is one, and otherwise from the
 * title the panel held on the first call.
 */
#include "game/ui/UILosePanel.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/ChallengeMode.h"
#include "game/level/ChallengeRun.h"
#include "game/ui/UIGameReadout.h"

void UILosePanel::PreUpdatePanel() {
  // Taken once, before the first overwrite; a later capture could store the challenge title as the
  // level's.
  if (titleText && !levelTitle_) levelTitle_ = titleText->text;
  const ChallengeRun* run = UIGameReadout::Challenge();
  if (titleText) titleText->text = run ? "CHALLENGE FAILED" : levelTitle_.value_or("");
  if (!challengeText) return;
  std::string line;
  if (run) {
    line = "#" + std::to_string(run->seed);
    auto best = ChallengeMode::Best(run->seed);
    line += best ? "  BEST " + ChallengeMode::Describe(*best) : "  NO BEST YET";
  }
  challengeText->text = line;
}

SERPENT_REGISTER(UILosePanel) {
  type.Field("titleText", &UILosePanel::titleText);
  type.Field("challengeText", &UILosePanel::challengeText);
  type.Method("PreUpdatePanel", &UILosePanel::PreUpdatePanel);
}
