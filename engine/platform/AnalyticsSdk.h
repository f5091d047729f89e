// The game-analytics port: progression events (a level started, completed or failed), fire and
// forget. The game reaches whatever back end a platform has through Current(); the default is
// LocalAnalytics, which works offline and keeps the events in the save folder.
#pragma once

#include <memory>
#include <string>

namespace engine {

enum class ProgressionStatus { Start = 0, Complete = 1, Fail = 2 };
// "start", "complete", "fail".
const char* ProgressionStatusName(ProgressionStatus status);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Initialize() = 0;
  // One progression name (the game sends the level's name).
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;

  // The installed back end: a LocalAnalytics without a folder unless another was installed.
  static AnalyticsSdk& Current();
  static void Install(std::unique_ptr<AnalyticsSdk> sdk);
};

}  // namespace engine
