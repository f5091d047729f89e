// Tells a level that has stopped moving from one that is merely long. Progress is a change of
// game state, a new level, or the snake's running distance passing the furthest it has reached
// since the last of those. Other happenings are not: a stuck snake can go on knocking over the
// same props for ever. A run
// that sees none of these for `limitSeconds` of simulated time is stalled: a total time budget
// alone would let one stuck level run for hours.
#pragma once

class ProgressWatch {
 public:
  explicit ProgressWatch(double limitSeconds) : limit_(limitSeconds) {}

  // One frame's view of the play: time (s), a mark that changes whenever a new level begins (a
  // count of scene loads, the id of the level's snake), the game state, and the snake's running
  // distance (m along the main spline; 0 with no snake).
  void Observe(double now, long level, int state, double distance);

  bool stalled() const { return last_ - since_ >= limit_; }
  // Seconds since the last progress, as of the last Observe.
  double quietSeconds() const { return last_ - since_; }
  double limitSeconds() const { return limit_; }

  // How much further the snake must get to count as moving (m): less is physics jitter.
  static constexpr double kMinAdvance = 0.05;

 private:
  double limit_;
  bool started_ = false;
  double since_ = 0, last_ = 0;
  long level_ = 0;
  int state_ = 0;
  double furthest_ = 0;
};
