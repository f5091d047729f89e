// Tells the hub that a control of the interface was tapped (OnUITap), so the sound of a tap is
// the audio's business, not each control's. Controls bind Tap first in their click list,
// through the live target "@UITapSignal".
#pragma once

#include "engine/core/Behaviour.h"

class UITapSignal : public engine::Behaviour {
 public:
  void Tap();
};
