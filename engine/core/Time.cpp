/*
 * Answers time queries from the current Runtime's TimeState. During a fixed step, deltaTime, time
 * and timeAsDouble switch to the physics clock, so the same game code works in both kinds of
 * update; the unscaled and real-time queries do not switch.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

TimeState& Time::State() {
  // Shared by all calls made while no Runtime exists, so a value set then can be read back until
  // one becomes current.
  static TimeState fallback;
  Runtime* r = Runtime::Current();
  return r ? r->time() : fallback;
}

float Time::deltaTime() {
  const TimeState& s = State();
  return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  if (s > 0) State().fixedDeltaTime = s;
}
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float s) { State().timeScale = s < 0 ? 0 : s; }
float Time::time() {
  const TimeState& st = State();
  return static_cast<float>(st.inFixedTimeStep ? st.fixedTime : st.gameTime);
}
double Time::timeAsDouble() {
  const TimeState& st = State();
  return st.inFixedTimeStep ? st.fixedTime : st.gameTime;
}
float Time::unscaledTime() { return static_cast<float>(State().realTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realTime); }
float TimeState::StepFraction() const {
  if (fixedDeltaTime <= 0) return 1;
  // With gameTime 1.05, fixedTime 1.04 and a step of 0.02 the fraction is about 0.5. The clamp
  // holds it at 1 when game time is more than a step ahead.
  return std::clamp(static_cast<float>((gameTime - fixedTime) / fixedDeltaTime), 0.0f, 1.0f);
}

float Time::stepFraction() { return State().StepFraction(); }

float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
long Time::frameCount() { return State().frameCount; }
float Time::maximumDeltaTime() { return State().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float s) {
  if (s > 0) State().maximumDeltaTime = s;
}
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
bool Time::inFixedTimeStep() { return State().inFixedTimeStep; }

}  // namespace engine
