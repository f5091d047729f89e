// Game analytics that never leave the machine: each progression event is logged at info level,
// kept in memory for the run (the run report lists them) and, given a folder, appended to
// analytics.jsonl there, one JSON object a line: {"time": "2026-12-23T00:41:07Z",
// "status": "complete", "progression": "Location01"}. A file that cannot be written costs one
// error line; the events still count in memory, as a real SDK would queue them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/AnalyticsSdk.h"

namespace engine {

class LocalAnalytics final : public AnalyticsSdk {
 public:
  struct Event {
    ProgressionStatus status;
    std::string progression;
  };

  LocalAnalytics() = default;
  explicit LocalAnalytics(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void Initialize() override;
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;

  bool initialized() const { return initialized_; }
  const std::vector<Event>& events() const { return events_; }
  // Empty without a folder.
  std::filesystem::path filePath() const;

 private:
  std::filesystem::path folder_;
  bool initialized_ = false;
  bool reportedWriteError_ = false;
  std::vector<Event> events_;
};

}  // namespace engine
