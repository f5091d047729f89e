/*
 * One process-wide slot owns the analytics back end; Current fills it on first use and Install
 * replaces it.
 */
#include "engine/platform/AnalyticsSdk.h"

#include "engine/platform/LocalAnalytics.h"

namespace engine {

namespace {
std::unique_ptr<AnalyticsSdk>& Slot() {
  static std::unique_ptr<AnalyticsSdk> current;
  return current;
}
}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "?";
}

AnalyticsSdk& AnalyticsSdk::Current() {
  // This also covers an Install of null: the next call creates the default again.
  if (!Slot()) Slot() = std::make_unique<LocalAnalytics>();
  return *Slot();
}

// The previous back end is destroyed here, so references obtained earlier from Current must not be
// used afterwards.
void AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) { Slot() = std::move(sdk); }

}  // namespace engine
