/*
 * Registers the three sound sets by name, so that data can refer to them.
 */
#include "game/audio/AudioHolder.h"

#include "engine/data/TypeRegistry.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"

SERPENT_REGISTER(AudioHolder) {
  type.Field("hitMark", &AudioHolder::hitMark);
  type.Field("tutorialWeaponPickUp", &AudioHolder::tutorialWeaponPickUp);
  type.Field("reloadWeapon", &AudioHolder::reloadWeapon);
}
