// Every numeric option refuses what it cannot hold: overflow, negatives, NaN and infinities,
// spaces and trailing junk, each as a usage error that names the option and the accepted range.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Builds the argc and argv that main would receive. The arguments are taken by value, so the
// program name can be put in front without touching the caller's list, and the strings live until
// Parse returns.
AppOptions ParseArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "serpent");
  std::vector<char*> argv;
  // Pointers are collected after the insert above, since inserting moves the strings and would
  // leave earlier pointers invalid. data() gives the writable char* that argv needs.
  for (auto& a : args) argv.push_back(a.data());
  return CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

// One refused command line. The name becomes part of the test's name, so it must be unique in the
// list and use only letters, digits or underscores.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // a part of the message the user sees
};
// Lets gtest print the case by name in its output instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class RefusedOption : public ::testing::TestWithParam<RefusedCase> {};

// Passes only when Parse throws invalid_argument; returning normally reaches ADD_FAILURE, and
// another exception type escapes the catch and fails the test as well.
TEST_P(RefusedOption, IsAUsageErrorNamingTheOptionAndItsRange) {
  const RefusedCase& c = GetParam();
  try {
    ParseArgs(c.args);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& e) {
    // A substring search, so a row may pin the whole message or only the part that matters to it,
    // such as the quoted value.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// The large values are picked to catch silent wrapping. 4294967296 is 2^32 and would become 0 in a
// 32-bit int, 2147483649 would turn negative, and 9223372036854775808 is one more than a signed
// 64-bit number holds. 1e400 is beyond the range of a double. For --window the text after the
// first x is the height, so 540x960x2 is refused for its height, 960x2. The escape byte must come
// back as visible text, so that a terminal does not act on it. The last rows cover options that
// exclude each other.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RefusedOption,
    ::testing::Values(
        RefusedCase{"LevelPastInt", {"--level", "2147483649"}, "--level expects a whole number from 1 to 2147483647, got '2147483649'"},
        RefusedCase{"LevelZero", {"--level", "0"}, "--level expects a whole number from 1 to 2147483647"},
        RefusedCase{"LevelNegative", {"--level", "-3"}, "--level expects a whole number from 1"},
        RefusedCase{"ChallengeZero", {"--challenge", "0"}, "--challenge expects a whole number from 1 to 2147483647"},
        RefusedCase{"ChallengeWord", {"--challenge", "today"}, "--challenge expects a whole number from 1"},
        RefusedCase{"FpsPastInt", {"--fps", "4294967296"}, "--fps expects a whole number from 1 to 1000, got '4294967296'"},
        RefusedCase{"FpsTooHigh", {"--fps", "1001"}, "--fps expects a whole number from 1 to 1000"},
        RefusedCase{"FpsFraction", {"--fps", "59.9"}, "--fps expects a whole number"},
        RefusedCase{"PlayLevelsPastInt", {"--play-levels", "4294967296"}, "--play-levels expects a whole number from 1 to 2147483647"},
        RefusedCase{"PlayLevelsZero", {"--play-levels", "0"}, "--play-levels expects a whole number from 1"},
        RefusedCase{"FramesPastLong", {"--frames", "9223372036854775808"}, "--frames expects a whole number from 0 to 9223372036854775807"},
        RefusedCase{"FramesNegative", {"--frames", "-1"}, "--frames expects a whole number from 0"},
        RefusedCase{"FramesTrailingJunk", {"--frames", "10x"}, "got '10x'"},
        RefusedCase{"FramesLeadingSpace", {"--frames", " 10"}, "got ' 10'"},
        RefusedCase{"FramesPlusSign", {"--frames", "+10"}, "got '+10'"},
        RefusedCase{"FramesEmpty", {"--frames", ""}, "--frames expects a whole number"},
        RefusedCase{"SecondsNaN", {"--seconds", "nan"}, "--seconds expects a number of seconds, 0 or more, got 'nan'"},
        RefusedCase{"SecondsInfinite", {"--seconds", "inf"}, "--seconds expects a number of seconds"},
        RefusedCase{"SecondsOverflow", {"--seconds", "1e400"}, "--seconds expects a number of seconds"},
        RefusedCase{"SecondsNegative", {"--seconds", "-0.5"}, "--seconds expects a number of seconds, 0 or more"},
        RefusedCase{"SecondsTrailingJunk", {"--seconds", "2s"}, "got '2s'"},
        RefusedCase{"SecondsHex", {"--seconds", "0x10"}, "got '0x10'"},
        RefusedCase{"WindowWidthPastInt", {"--window", "4294967296x960"}, "--window width expects a whole number from 64 to 16384"},
        RefusedCase{"WindowHeightNegative", {"--window", "540x-960"}, "--window height expects a whole number from 64 to 16384"},
        RefusedCase{"WindowTrailingJunk", {"--window", "540x960x2"}, "--window height expects a whole number"},
        RefusedCase{"WindowNoSize", {"--window", "big"}, "--window expects WxH, got 'big'"},
        RefusedCase{"ScreenshotTimeNaN", {"--screenshot", "a.png@nan"}, "--screenshot time expects a number of seconds"},
        RefusedCase{"ScreenshotTimeNegative", {"--screenshot", "a.png@-1"}, "--screenshot time expects a number of seconds, 0 or more"},
        RefusedCase{"ScreenshotTimeJunk", {"--screenshot", "a.png@1.5.2"}, "got '1.5.2'"},
        RefusedCase{"ScreenshotNoTime", {"--screenshot", "a.png"}, "--screenshot expects FILE@SECONDS"},
        RefusedCase{"QualityUnknown", {"--quality", "ultra"}, "--quality expects low, medium or high, got 'ultra'"},
        RefusedCase{"ControlBytesShownEscaped", {"--frames", "1\x1b[2J"}, "got '1\\x1B[2J'"},
        RefusedCase{"NoAudioWithAudioOut", {"--no-audio", "--audio-out", "m.wav"}, "--no-audio and --audio-out exclude each other"},
        RefusedCase{"ReplayWithLevel", {"--replay", "a.rpl", "--level", "3"}, "--replay and --level exclude each other"},
        RefusedCase{"ReplayWithAutoplay", {"--autoplay", "--replay", "a.rpl"}, "--replay and --autoplay exclude each other"},
        RefusedCase{"ReplayWithInput", {"--replay", "a.rpl", "--input", "t.txt"}, "--replay and --input exclude each other"},
        RefusedCase{"ReplayWithSet", {"--replay", "a.rpl", "--set", "playerMoney=5"}, "--replay and --set exclude each other"},
        RefusedCase{"ReplayWithChallenge", {"--replay", "a.rpl", "--challenge", "20261224"},
                    "--replay and --challenge exclude each other"},
        RefusedCase{"ReplayNoFile", {"--replay"}, "--replay needs a value"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// The counterpart of the refused cases: the limits themselves must be accepted, so a range check
// that is off by one fails here.
TEST(CommandLineTest, TakesTheEdgesOfEachRange) {
  // The window takes the smallest width with the largest height, testing one end of the range on
  // each side.
  AppOptions o = ParseArgs({"--level", "2147483647", "--fps", "1000", "--play-levels", "2147483647", "--frames",
                            "9223372036854775807", "--window", "64x16384", "--screenshot", "a@b.png@0"});
  // Dereferencing relies on Parse having set the option.
  EXPECT_EQ(*o.level, 2147483647);
  EXPECT_EQ(*o.fps, 1000);
  EXPECT_EQ(*o.playLevels, 2147483647);
  // The largest signed 64-bit value, one below the FramesPastLong case; parsing it through a
  // double would round it and lose the exact number.
  EXPECT_EQ(*o.frames, 9223372036854775807L);
  EXPECT_EQ(o.windowWidth, 64);
  EXPECT_EQ(o.windowHeight, 16384);
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_EQ(o.screenshots[0].file, "a@b.png");  // the time follows the last '@'
  EXPECT_DOUBLE_EQ(o.screenshots[0].seconds, 0);
  // value_or(0) turns a missing option into an ordinary mismatch, as 0 is not a valid seed.
  EXPECT_EQ(ParseArgs({"--challenge", "20261224"}).challenge.value_or(0), 20261224);
  // The low ends, parsed into a fresh result that replaces the earlier one. Exponent notation is
  // accepted for seconds, although hexadecimal is refused above.
  o = ParseArgs({"--seconds", "1e-3", "--fps", "1", "--level", "1"});
  EXPECT_DOUBLE_EQ(*o.seconds, 1e-3);
  EXPECT_EQ(*o.fps, 1);
}

}  // namespace
