/*
 * Bringing up desktop haptics only logs that vibration is unavailable.
 */
#include "engine/platform/DesktopHaptics.h"

#include "engine/core/Log.h"

namespace engine {

void DesktopHaptics::Init() { Log::Info("Haptics: desktop build, vibration is not available"); }

}  // namespace engine
