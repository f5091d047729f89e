// A spherical hit zone on a character or a prop. A hit plays its sound, counts down, shows the
// headshot message on a head zone, and is passed on to the zone's owner (an IHitable, which
// sets itself here) while the owner is alive. Live zones are listed in `allhitPoints` (and the
// custom ones in `customHitPoints`) from creation to destruction.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/UIEvent.h"
#include "game/audio/ConfiguredAudioClips.h"
#include "game/world/IHitable.h"

namespace engine {
class SphereCollider;
}

class HitPoint : public engine::Behaviour {
 public:
  enum class EHitPointType : int { Head = 0, Tors = 1, Legs = 2, Custom = 3 };

  int hitsCount = 1;   // left; may go below zero, hits are never refused
  int marksCount = 0;  // announced hits on an unarmoured zone
  float pointRadius = 0.1f;  // m
  ConfiguredAudioClips onHit;
  engine::UIEvent onHitEvent;
  EHitPointType hitPointType = EHitPointType::Head;
  bool hit = false;
  engine::Ref<IHitable> m_hitableOwner;
  engine::Ref<engine::SphereCollider> m_collider;
  bool isArmored = false;

  static std::vector<engine::Ref<HitPoint>> allhitPoints;
  static std::vector<engine::Ref<HitPoint>> customHitPoints;

  void OnHit(const engine::Vector3& velocity);
  void PreHit();
  bool IsPointDead();
  // The zone kind's name followed by the object's name ("HeadSkull").
  const std::string& name() const override;

  static const char* KindName(EHitPointType type);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  mutable std::string name_;
};
