/*
 * Keeps the shared list in step with the pawns' lifetimes and supplies do-nothing defaults for
 * derived classes to override.
 */
#include "game/world/Pawn.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"

std::vector<engine::Ref<Pawn>> Pawn::allPawns;

void Pawn::Hit(engine::Behaviour*, const engine::Vector3&) {}

bool Pawn::IsDead() { return false; }

void Pawn::OnStageStart() {}

// A derived class overriding Awake or OnDestroy has to call this version too, or the list no
// longer matches the live pawns.
void Pawn::Awake() { allPawns.push_back(this); }

void Pawn::OnDestroy() {
  // Destroyed pawns read as unset: drop them too while at it.
  std::erase_if(allPawns, [this](const engine::Ref<Pawn>& p) { return !p || p.Get() == this; });
}

SERPENT_REGISTER(Pawn) {
  type.Field("ignoreInStageController", &Pawn::ignoreInStageController);
  type.Field("onHitSFX", &Pawn::onHitSFX);
  type.Field("onDeathSFX", &Pawn::onDeathSFX);
  type.Field("onDie", &Pawn::onDie);
  type.Method("OnStageStart", &Pawn::OnStageStart);
}
