/*
 * The flag is set before the callback runs, so the callback already sees IsInitialized as true.
 */
#include "engine/platform/LocalSocial.h"

namespace engine {

void LocalSocial::Initialize(std::function<void()> onReady) {
  initialized_ = true;
  if (onReady) onReady();
}

}  // namespace engine
