#include "app/ProgressWatch.h"

void ProgressWatch::Observe(double now, long level, int state, double distance) {
  last_ = now;
  if (!started_ || level != level_ || state != state_) {
    // Something happened: the distance counts afresh from here (a new level's snake starts at 0).
    started_ = true;
    level_ = level;
    state_ = state;
    furthest_ = distance;
    since_ = now;
    return;
  }
  if (distance > furthest_ + kMinAdvance) {
    furthest_ = distance;
    since_ = now;
  }
}
