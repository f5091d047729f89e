// Where the game's log lines go while the app runs. The console gets warnings and errors (every
// line with --verbose); colour tags in a line become terminal colours when the console is a
// terminal and are stripped otherwise. The log file (serpent.log in the save folder) gets every
// line of the run, tags stripped, and is started afresh each run. Lines logged before the file is
// known are kept and written to it when it opens.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class ConsoleLog {
 public:
  ConsoleLog(bool verbose, bool colours);
  ~ConsoleLog();
  ConsoleLog(const ConsoleLog&) = delete;
  ConsoleLog& operator=(const ConsoleLog&) = delete;

  // Starts the log file; false (nothing written) when it cannot be made.
  bool OpenFile(const std::filesystem::path& file);
  const std::filesystem::path& filePath() const { return filePath_; }

  // The line as the console shows it: "[warning] text (context)", tags turned into ANSI colours
  // or stripped. Exposed for tests.
  static std::string Format(const engine::LogLine& line, bool colours);
  // Whether stderr is a terminal that shows colours (not "dumb", NO_COLOR unset).
  static bool TerminalHasColours();

 private:
  void OnLine(const engine::LogLine& line);

  bool verbose_;
  bool colours_;
  bool wasQuiet_;
  int sink_ = 0;
  std::FILE* file_ = nullptr;
  std::filesystem::path filePath_;
  std::vector<std::string> early_;  // file lines from before the file was opened
};
