// The ears of the scene, usually on the camera. Sounds are panned and faded by where they are
// relative to the listener's transform (forward +z, up +y). With several listeners enabled the
// one enabled last is used; with none, the ears stay at the world origin looking along +z.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
 public:
  // Global volume of everything heard, linear 0..1 (the running game's; 1 until set).
  static float volume();
  static void SetVolume(float volume);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
