// Base of the hittable world objects. Every live pawn is in `allPawns`: it joins when it is
// created and leaves when it is destroyed. A plain pawn ignores hits and never dies; the
// destructible props and the explosive barrel give the hit its meaning.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/UIEvent.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "game/world/IHitable.h"

class Pawn : public engine::Behaviour, public IHitable {
 public:
  bool ignoreInStageController = false;  // carried in the level data
  static std::vector<engine::Ref<Pawn>> allPawns;
  ConfiguredAudioClips onHitSFX;    // carried in the level data
  ConfiguredAudioClips onDeathSFX;  // carried in the level data
  engine::UIEvent onDie;            // carried in the level data

  void Hit(engine::Behaviour* whoHit, const engine::Vector3& velocity) override;
  bool IsDead() override;
  virtual void OnStageStart();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
