// Frame time. Game time advances by the scaled delta; real time by the unscaled delta. In
// headless runs and tests the clock is virtual: real time moves by exactly one frame delta per
// frame, so real-time waits are as deterministic as game-time ones. All values in seconds.
#pragma once

namespace engine {

struct TimeState {
  double gameTime = 0;     // scaled
  double realTime = 0;     // unscaled, since start
  double fixedTime = 0;    // game time of the physics steps
  float deltaTime = 0;     // scaled frame delta
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = -1;  // -1: the platform's default pace
  long frameCount = 0;
  bool inFixedTimeStep = false;

  // How far game time has run past the last physics step, in steps (0..1): what a pose shown
  // between two steps blends from the previous step's towards the last one's.
  float StepFraction() const;
};

class Time {
 public:
  // Inside FixedUpdate and the physics callbacks deltaTime is the fixed step.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float s);
  static float timeScale();
  static void SetTimeScale(float s);
  static float time();  // game seconds since start
  static double timeAsDouble();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float fixedTime();
  static long frameCount();
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float s);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool inFixedTimeStep();
  static float stepFraction();

  static TimeState& State();
};

}  // namespace engine
