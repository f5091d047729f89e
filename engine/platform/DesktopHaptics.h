// Haptics on a desktop: there is no motor. Init says so once at info level; pulses are ignored.
#pragma once

#include "engine/platform/Haptics.h"

namespace engine {

class DesktopHaptics final : public Haptics {
 public:
  bool Available() const override { return false; }
  void Vibrate(float /*seconds*/) override {}

 protected:
  void Init() override;
};

}  // namespace engine
