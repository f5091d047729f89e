// The haptics port: the vibration motor of a phone, reached through whatever the platform
// offers. The game prepares it once, when its manager rig is created, through Prepare().
// Desktop builds install DesktopHaptics, which has no motor and says so once.
#pragma once

#include <memory>

namespace engine {

class Haptics {
 public:
  virtual ~Haptics() = default;

  // Whether a pulse can be felt on this device.
  virtual bool Available() const = 0;
  // A single pulse of `seconds`. Does nothing where there is no motor.
  virtual void Vibrate(float seconds) = 0;

  // Brings up the installed implementation. Only the first call after Install does anything.
  static void Prepare();
  static bool Prepared();
  // The installed implementation: DesktopHaptics unless another was installed.
  static Haptics& Current();
  // Replaces the implementation (a platform port, or a test's); it is prepared afresh.
  static void Install(std::unique_ptr<Haptics> haptics);

 protected:
  // Called once by Prepare.
  virtual void Init() = 0;
};

}  // namespace engine
