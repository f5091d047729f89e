// A run that cannot do what it was asked ends non-zero with a message saying why, never as a
// success: outputs into folders that are not there, a screenshot due after the run's end, an
// input that is a folder or holds bytes that would drive the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/HeadlessRun.h"

namespace {

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's temporary folder
  int status;
  const char* message;   // on stderr
  bool reported;         // also among the report's errors (the run went ahead)
  const char* input = "";  // written to @/in.txt first
};
std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class RunFailure : public HeadlessRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailure, EndsNonZeroAndSaysWhy) {
  const FailureCase& c = GetParam();
  std::vector<std::string> args;
  for (std::string a : c.args) {
    if (auto at = a.find('@'); at != std::string::npos && (at == 0 || a[at - 1] == '/' || a[at - 1] == ' '))
      a.replace(at, 1, dir.path().string());
    args.push_back(a);
  }
  if (*c.input) std::ofstream(Path("in.txt"), std::ios::binary) << c.input;
  ::testing::internal::CaptureStderr();
  const int status = Run(args);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, c.status);
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << "a raw escape byte reached the terminal";
  if (c.reported) {
    engine::DataValue errors = Report()["errors"];
    bool found = false;
    for (size_t i = 0; i < errors.size(); ++i) found |= errors[i].AsString().find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "not among the report's errors";
  }
  // Nothing half-written where the run said it failed.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunFailure,
    ::testing::Values(
        FailureCase{"AudioOutIntoMissingFolder", {"--frames", "2", "--audio-out", "@/missing/mix.wav"}, 1,
                    "/missing' does not exist", false},
        FailureCase{"ScreenshotIntoMissingFolder", {"--frames", "2", "--screenshot", "@/missing/a.png@0"}, 1,
                    "/missing' does not exist", false},
        FailureCase{"ReportIntoMissingFolder", {"--frames", "2", "--report", "@/missing/r.json"}, 1,
                    "--report", false},
        FailureCase{"ReportOnAFolder", {"--frames", "2", "--report", "@"}, 1, "is a folder, not a file", false},
        FailureCase{"ScreenshotAfterTheRunEnds", {"--frames", "3", "--screenshot", "@/late.png@5"}, 1,
                    "late.png@5: the run ended at 0.05 s of game time, before the screenshot was due", true},
        FailureCase{"InputNamingAFolder", {"--frames", "2", "--input", "@"}, 2, "a folder, not an input file", false},
        FailureCase{"InputWithRawBytes", {"--frames", "2", "--input", "@/in.txt"}, 2,
                    "in.txt:2: unknown action 'fly\\x1B]0;owned\\x07\\xFF'", false, "0.5 tap\n1 fly\x1b]0;owned\x07\xff\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

}  // namespace
