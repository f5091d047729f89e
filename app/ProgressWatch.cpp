#include "app/ProgressWatch.h"

void ProgressWatch::Observe(double now, long hubEvents, int state, double distance) {
  last_ = now;
  if (!started_ || hubEvents != events_ || state != state_) {
    // Something happened: the distance counts afresh from here (a new scene's snake starts at 0).
    started_ = true;
    events_ = hubEvents;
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
