/*
 * Has SkinStore award the earned skins when a game ends in a win, and logs each one it returns.
 */
#include "game/ui/UISkinAwards.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/snake/SkinStore.h"
#include "game/snake/SnakeSkin.h"

// Paired with the Remove in OnDestroy, so the event keeps no destroyed listener.
void UISkinAwards::Awake() { EventsController::OnGameOver.Add(this, &UISkinAwards::OnGameOver); }

void UISkinAwards::OnDestroy() { EventsController::OnGameOver.Remove(this, &UISkinAwards::OnGameOver); }

void UISkinAwards::OnGameOver(EventsController::EGameOverReason reason) {
  if (reason != EventsController::EGameOverReason::Win) return;
  for (auto& skin : SkinStore::AwardEarned()) engine::Log::Info("Skin earned: " + skin->id());
}

SERPENT_REGISTER(UISkinAwards) {}
