// Collects what a run did (hub events, error lines) and writes the JSON report.
#pragma once

#include <string>
#include <vector>

#include "engine/data/JsonOut.h"

class RunReport {
 public:
  RunReport();
  ~RunReport();

  struct EventRecord {
    long frame;
    double t;
    std::string name;
    bool hasArg;
    std::string argName;
    double argNumber;
  };
  const std::vector<EventRecord>& events() const { return events_; }
  const std::vector<std::string>& errors() const { return errors_; }

  // Later parts of the game add their own sections (results, levels, snake...).
  engine::JsonOut results = engine::JsonOut::Array();
  engine::JsonOut extra = engine::JsonOut::Object();

  // Writes the report; returns false (with a message on stderr) when the file cannot be written.
  bool Write(const std::string& path, double wallSeconds) const;

 private:
  static void OnHubEvent(const char* name, bool hasArg, const char* argName, double argNumber);
  std::vector<EventRecord> events_;
  std::vector<std::string> errors_;
  int sink_ = 0;
};
