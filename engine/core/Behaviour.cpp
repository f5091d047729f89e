/*
 * Hands routines to the current Runtime's scheduler with this behaviour as their owner, which is
 * how StopAllRoutines finds them again.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"

namespace engine {

Behaviour::Behaviour() = default;
Behaviour::~Behaviour() = default;

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  Runtime* r = Runtime::Current();
  // With no current Runtime the caller gets an empty handle and nothing is logged.
  if (!r) return {};
  if (!isActiveAndEnabled()) {
    Log::Error("Routine couldn't be started because '" + name() + "' is inactive", this);
    return {};
  }
  return RoutineHandle(r->routines().Start(this, std::move(routine)));
}

void Behaviour::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Behaviour::StopAllRoutines() {
  if (Runtime* r = Runtime::Current()) r->routines().StopAll(this);
}

}  // namespace engine
