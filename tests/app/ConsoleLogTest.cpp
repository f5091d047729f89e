// The console and the log file of a run: quiet unless asked (warnings and errors only), colour
// tags as terminal colours on a terminal and stripped elsewhere, nothing from a data file able to
// drive the terminal, and the whole log of the last run in the save folder.
#include <fstream>
#include <sstream>

#include "app/ConsoleLog.h"
#include "tests/app/HeadlessRun.h"

namespace {

using engine::LogLevel;
using engine::LogLine;

TEST(ConsoleLogFormat, TagsBecomeColoursOnATerminalAndAreStrippedElsewhere) {
  LogLine line{LogLevel::Info, "<color=red>[Restart playing music]</color> now", ""};
  EXPECT_EQ(ConsoleLog::Format(line, false), "[info] [Restart playing music] now");
  EXPECT_EQ(ConsoleLog::Format(line, true), "[info] \x1b[38;2;255;0;0m[Restart playing music]\x1b[0m now");
  LogLine error{LogLevel::Error, "Удалили кор риг", "CoreRig"};
  EXPECT_EQ(ConsoleLog::Format(error, false), "[error] Удалили кор риг (CoreRig)");
  EXPECT_EQ(ConsoleLog::Format(error, true), "\x1b[31;1m[error]\x1b[0m Удалили кор риг (CoreRig)");
  LogLine hostile{LogLevel::Warning, "file \x1b]0;owned\x07 read", ""};
  EXPECT_EQ(ConsoleLog::Format(hostile, true).find("\x1b]"), std::string::npos) << "a raw escape from data";
}

class ConsoleRunTest : public HeadlessRun {
 protected:
  std::string RunCapturing(std::vector<std::string> args) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(args), 0);
    return testing::internal::GetCapturedStderr();
  }
  std::string LogFile() {
    std::ifstream in(Path(saveFolder) + "/serpent.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(ConsoleRunTest, QuietByDefaultVerboseOnAskingAndTheFullLogInTheSaveFolder) {
  std::string quiet = RunCapturing({"--frames", "30"});
  EXPECT_EQ(quiet.find("[info]"), std::string::npos) << quiet;
  std::string log = LogFile();
  EXPECT_NE(log.find("[info] Tap UI Awake"), std::string::npos) << "the log file keeps every line";
  EXPECT_EQ(log.find("<color"), std::string::npos);

  saveFolder = "save2";
  std::string verbose = RunCapturing({"--frames", "30", "--verbose"});
  EXPECT_NE(verbose.find("[info] Tap UI Awake"), std::string::npos);
  EXPECT_EQ(verbose.find('\x1b'), std::string::npos) << "no colours where the console is not a terminal";
  // The next run starts the file afresh: a shorter run leaves a shorter file.
  const size_t longer = LogFile().size();
  RunCapturing({"--frames", "1"});
  EXPECT_LT(LogFile().size(), longer);
}

}  // namespace
