// What the screens read from the rest of the game, in one place: the snake's segment count, the
// head's distance along the main spline and that spline's length, and the level's coin and
// segment figures. Each reads as "nothing" when its owner is not in the scene.
#pragma once

class ChallengeRun;

class UIGameReadout {
 public:
  // Entries of the body builder's snakeFragments; 0 without a builder.
  static int SnakeSegments();
  // The snake controller's curDistanceInCurv, metres; false without a controller.
  static bool HeadDistance(float& metres);
  // Length of the location's main spline, metres; false without a location or spline.
  static bool MainSplineLength(float& metres);
  // GameController's levelMoney and levelMaxSegments; 0 without a game controller.
  static float LevelMoney();
  static float LevelMaxSegments();
  // The level being played as the player counts it: the stored level index + 1.
  static int LevelNumber();
  // The player's coins (the stored total).
  static float Coins();
  // The challenge track on screen (its seed, and its result once the run is over); null when
  // the location is a level.
  static const ChallengeRun* Challenge();
};
