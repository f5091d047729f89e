// What a player is told when the game cannot start as asked: no display for the window, an
// assets folder that is not there, a save folder that cannot be used, a level past the last;
// and what --help and --version say.
#include <cstdlib>
#include <fstream>
#include <optional>

#include "tests/app/HeadlessRun.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class StartupErrorsTest : public HeadlessRun {
 protected:
  // serpent <args...> with a fresh save folder, without --headless.
  int RunWindowed(std::vector<std::string> args) {
    std::vector<std::string> all = {"serpent", "--save-dir", Path(saveFolder), "--frames", "2"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    return GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
  }
};

TEST_F(StartupErrorsTest, AWindowWithoutADisplayIsRefusedNotPlayedUnseen) {
  {
    EnvVar display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWindowed({}), 4);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no display"), std::string::npos);
  }
  // A display that does not answer leaves SDL with its offscreen driver: that is no window either.
  EnvVar display("DISPLAY", ":97"), driver("SDL_VIDEODRIVER", "offscreen");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunWindowed({}), 4);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("--headless"), std::string::npos);
}

TEST_F(StartupErrorsTest, AMissingAssetsFolderIsNamed) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run({"--assets", Path("nowhere"), "--frames", "1"}), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(Path("nowhere") + ": no such folder"), std::string::npos) << err;
}

TEST_F(StartupErrorsTest, ASaveFolderThatIsAFileFailsTheRunAndIsInTheReport) {
  std::ofstream(Path("taken")) << "not a folder";
  saveFolder = "taken";
  EXPECT_EQ(Run({"--frames", "2"}), 1);
  engine::DataValue r = Report();
  ASSERT_GE(r["errors"].size(), 1u);
  EXPECT_NE(r["errors"][0].AsString().find("cannot be used"), std::string::npos);
}

TEST_F(StartupErrorsTest, ALevelPastTheLastSaysWhereItWrappedTo) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run({"--level", "40", "--frames", "3"}), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--level 40: there are 24 levels"), std::string::npos) << err;
  EXPECT_NE(err.find("this is level 12"), std::string::npos) << err;
  EXPECT_EQ(Report()["store"]["current_scene_index"].AsInt(), 11);
}

TEST_F(StartupErrorsTest, HelpListsTheControlsTheDebugKeysAndTheHeadlessDefault) {
  std::string help = CommandLine::HelpText();
  for (const char* part : {"Space", "Enter", "Esc", "F11", "Debug keys", "W win the level", "lasts 10 s", "--version",
                           "--verbose", "Quality", "keydown <Name>"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(CommandLine::VersionText().rfind("serpent ", 0), 0u);
}

}  // namespace
