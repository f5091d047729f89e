// Keeps the running routines and resumes each at its phase of the frame (see Runtime.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

struct RoutineState {
  Routine::Handle handle;
  Behaviour* owner = nullptr;
  Ref<Behaviour> ownerRef;
  std::weak_ptr<RoutineState> self;
  std::weak_ptr<RoutineState> parent;  // a routine waiting for this one to end
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

enum class RoutinePhase { PhysicsStep, Update, EndOfFrame };

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  // Runs the first step now. owner may be null (a routine of the engine itself).
  std::shared_ptr<RoutineState> Start(Behaviour* owner, Routine routine);
  void Stop(const std::shared_ptr<RoutineState>& state);
  void StopAll(Behaviour* owner);
  void StopEverything();

  void ResumePhase(RoutinePhase phase);
  size_t Count() const;

  // The routine whose step is running now, if any.
  static RoutineState* Current();

 private:
  void Resume(const std::shared_ptr<RoutineState>& s);
  void Finish(const std::shared_ptr<RoutineState>& s);
  void Compact();

  std::vector<std::shared_ptr<RoutineState>> active_;
};

}  // namespace engine
