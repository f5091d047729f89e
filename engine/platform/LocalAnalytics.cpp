/*
 * Each event goes to memory first, then to the log, and then, if there is a folder, to the file.
 * The file is opened afresh for each event, so no handle stays open between calls. Initialize only
 * sets a flag and logs; recording does not depend on it.
 */
#include "engine/platform/LocalAnalytics.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/JsonOut.h"
#include "engine/platform/WallClock.h"

namespace engine {

void LocalAnalytics::Initialize() {
  initialized_ = true;
  Log::Info(folder_.empty() ? std::string("[Analytics] local analytics, events kept for this run")
                            : "[Analytics] local analytics, events kept in " + filePath().string());
}

std::filesystem::path LocalAnalytics::filePath() const {
  return folder_.empty() ? std::filesystem::path() : folder_ / "analytics.jsonl";
}

void LocalAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& progression) {
  events_.push_back({status, progression});
  Log::Info(std::string("[Analytics] progression ") + ProgressionStatusName(status) + " " + progression);
  if (folder_.empty()) return;
  // The name is written as a JSON string, so whatever a level is called cannot break the line.
  std::string line = JsonOut::Object()
                         .Set("time", WallClock::Now("%Y-%m-%dT%H:%M:%SZ", true))
                         .Set("status", ProgressionStatusName(status))
                         .Set("progression", progression)
                         .Dump(-1);
  // Append mode keeps the events of earlier runs, and binary mode keeps the line end a single
  // newline byte.
  std::ofstream out(filePath(), std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  // Buffered bytes are forced out now, so a full disk shows in the check below; a failure while
  // the destructor closes the file would go unnoticed.
  out.flush();
  // Later failures are silent, but each new event still tries the file again.
  if (!out && !reportedWriteError_) {
    reportedWriteError_ = true;
    Log::Error("[Analytics] cannot write " + filePath().string() + ": " + std::strerror(errno));
  }
}

}  // namespace engine
