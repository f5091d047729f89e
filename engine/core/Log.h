// The game's log: info, warning and error lines, kept as written (UTF-8, colour tags and all).
// One global switch turns every line off, errors included. Sinks see each line that passes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
  std::string context;  // the context object's name, if any
};

class Log {
 public:
  static void Info(const std::string& text, const Object* context = nullptr);
  static void Warning(const std::string& text, const Object* context = nullptr);
  static void Error(const std::string& text, const Object* context = nullptr);
  static void Write(LogLevel level, const std::string& text, const Object* context = nullptr);

  static void SetEnabled(bool on);
  static bool Enabled();

  // Lines are printed to stderr unless quiet; sinks get them either way (while enabled).
  static void SetQuiet(bool quiet);
  static bool Quiet();
  using Sink = std::function<void(const LogLine&)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

}  // namespace engine
