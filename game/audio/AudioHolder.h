// Sound sets the level data keeps at hand; nothing in the game's code plays them.
#pragma once

#include "engine/core/Behaviour.h"
#include "game/audio/ConfiguredAudioClips.h"

class AudioHolder : public engine::Behaviour {
 public:
  ConfiguredAudioClips hitMark;
  ConfiguredAudioClips tutorialWeaponPickUp;
  ConfiguredAudioClips reloadWeapon;
};
