/*
 * Passes each line through one shared state: Write drops it when logging is off, prints it to
 * stderr unless quiet, then hands it to the sinks. Info, Warning and Error only choose the level.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

#include "engine/core/Object.h"

namespace engine {

namespace {
struct LogState {
  bool enabled = true;
  bool quiet = false;
  int nextSink = 1;
  std::map<int, Log::Sink> sinks;
};
// A function-local static is built on first use, so logging works even from another file's static
// initialisers.
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Info(const std::string& text, const Object* context) { Write(LogLevel::Info, text, context); }
void Log::Warning(const std::string& text, const Object* context) { Write(LogLevel::Warning, text, context); }
void Log::Error(const std::string& text, const Object* context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, const std::string& text, const Object* context) {
  LogState& s = State();
  if (!s.enabled) return;
  // The context is reduced to its name here, so sinks receive text and need not keep the object
  // alive.
  LogLine line{level, text, context ? context->name() : std::string()};
  if (!s.quiet) {
    if (line.context.empty())
      std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
    else
      std::fprintf(stderr, "[%s] %s (%s)\n", LevelName(level), text.c_str(), line.context.c_str());
  }
  // Copy: a sink may remove itself.
  auto sinks = s.sinks;
  // Sinks run in the order they were added, since ids rise. One added during this loop first sees
  // the next line.
  for (auto& [id, sink] : sinks) sink(line);
}

void Log::SetEnabled(bool on) { State().enabled = on; }
bool Log::Enabled() { return State().enabled; }
void Log::SetQuiet(bool quiet) { State().quiet = quiet; }
bool Log::Quiet() { return State().quiet; }

int Log::AddSink(Sink sink) {
  int id = State().nextSink++;
  State().sinks[id] = std::move(sink);
  return id;
}
void Log::RemoveSink(int id) { State().sinks.erase(id); }

}  // namespace engine
