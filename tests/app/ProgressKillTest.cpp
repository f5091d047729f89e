// The player's progress against the end of a run at any moment: the shipped game, playing by
// itself, SIGKILLed at many points of a level and of its finish (between the win and the win
// screen above all), and stopped at points of the finish run. After each end the store opens
// sound, the level index never goes back, a won level always has its coins, and no coins come
// without a win.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tests/app/HeadlessRun.h"
#include "tests/support/EngineFixture.h"

namespace {

// A child serpent whose log (stderr) is read line by line, to kill it just after a line.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }

  // Reads the log until a line holds `text` (true) or the child closes it (false).
  bool WaitForLine(const std::string& text) {
    for (;;) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        seen_.push_back(line);
        if (line.find(text) != std::string::npos) return true;
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return false;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  bool Saw(const std::string& text) const {
    for (auto& l : seen_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // SIGKILL; true if the signal ended it (false: it had already finished by itself).
  bool Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string buffer_;
  std::vector<std::string> seen_;
};

struct KillPoint {
  const char* after;  // a log line of the game; empty: right after the process starts
  int delayMicros;
};
std::ostream& operator<<(std::ostream& os, const KillPoint& k) {
  return os << "kill " << k.delayMicros << " us after \"" << k.after << "\"";
}

struct Progress {
  int index = 0;
  float coins = 0;
};

class ProgressKillTest : public HeadlessRun {
 protected:
  void SetUp() override {
    engine::Log::SetEnabled(true);
    engine::Log::SetQuiet(true);
    sink_ = engine::Log::AddSink([this](const engine::LogLine& l) {
      if (l.level != engine::LogLevel::Info) storeLines.push_back(l.text);
    });
  }
  void TearDown() override {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetQuiet(false);
  }

  // Opens the store as the game's next start would, and reads the progress.
  Progress Reopen() {
    storeLines.clear();
    engine::SettingsStore store(dir.path() / saveFolder);
    EXPECT_TRUE(store.persistent());
    return {store.GetInt("current_scene_index", 0), store.GetFloat("playerMoney", 0)};
  }
  int DamagedFiles() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path() / saveFolder))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
    return n;
  }

  std::vector<std::string> storeLines;

 private:
  int sink_ = 0;
};

TEST_F(ProgressKillTest, EveryRestartAfterAKillFindsASoundStoreAndEveryWinWithItsCoins) {
  // Each cycle plays on from a fresh save folder, one run a point, so the levels stay short.
  const std::vector<std::vector<KillPoint>> cycles = {
      {{"", 0},                         // start-up: the store is being opened
       {"Load scene", 0},               // the first reload counts a game played
       {"Spline end - WinGame", 0},     // between the win and the win screen
       {"Tap To Play", 150000},         // play
       {"Spline end - WinGame", 10000}},
      {{"Tap To Play", 0}, {"Spline end - WinGame", 300}, {"Show: RewardPanel", 0}},  // the finish run
      {{"Spline end - WinGame", 2000}, {"Show: WinPanel", 0}},                       // the win screen's pop-in
      {{"Tap To Play", 250000}, {"Spline end - WinGame", 30000}, {"Show: RewardPanel", 60000}},
      {{"Spline end - WinGame", 5000}, {"Show: WinPanel", 3000}},
      {{"Spline end - WinGame", 20000}, {"Spline end - WinGame", 50000}},
  };
  int winsBeforeTheWinScreen = 0, wins = 0;
  for (size_t c = 0; c < cycles.size(); ++c) {
    saveFolder = "cycle" + std::to_string(c);
    std::filesystem::create_directories(dir.path() / saveFolder);
    Progress before = Reopen();
    for (const KillPoint& k : cycles[c]) {
      SCOPED_TRACE(::testing::PrintToString(k) + " in cycle " + std::to_string(c));
      Child child({SERPENT_EXE, "--headless", "--verbose", "--autoplay", "--play-levels", "1", "--seconds", "60", "--save-dir",
                   Path(saveFolder)});
      ASSERT_TRUE(child.started());
      bool found = *k.after == '\0' || child.WaitForLine(k.after);
      ASSERT_TRUE(found) << "the game never logged it";
      if (k.delayMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(k.delayMicros));
      bool killed = child.Kill();
      bool winScreenSeen = child.Saw("Show: WinPanel");

      Progress after = Reopen();
      EXPECT_TRUE(storeLines.empty()) << storeLines.front();
      EXPECT_EQ(DamagedFiles(), 0);
      ASSERT_GE(after.index, before.index) << "the level index went back";
      EXPECT_LE(after.index, before.index + 1);
      if (after.index > before.index) {
        EXPECT_GT(after.coins, before.coins) << "a win without its coins";
        ++wins;
        if (killed && !winScreenSeen) ++winsBeforeTheWinScreen;
      } else {
        EXPECT_EQ(after.coins, before.coins) << "coins without a win";
      }
      before = after;
    }
  }
  // The kills did land in the window the coins used to fall into.
  EXPECT_GE(winsBeforeTheWinScreen, 4);
  EXPECT_GE(wins, 8);
}

// A run that stops (the app quits) anywhere in the finish run, before the win screen is up,
// keeps the win's coins. The stops are placed from an uninterrupted run of the same level.
TEST_F(ProgressKillTest, AStopDuringTheFinishRunKeepsTheWinsCoins) {
  saveFolder = "whole";
  ASSERT_EQ(Run({"--level", "1", "--autoplay", "--play-levels", "1", "--seconds", "60"}), 0);
  engine::DataValue whole = Report();
  ASSERT_EQ(whole["results"].size(), 1u);
  ASSERT_EQ(whole["results"][0]["result"].AsString(), "win");
  const float coins = whole["results"][0]["coinsWon"].AsFloat();
  ASSERT_GT(coins, 0);
  double win = -1;
  for (size_t i = 0; i < whole["events"].size(); ++i)
    if (whole["events"][i]["name"].AsString() == "OnGameOver") win = whole["events"][i]["t"].AsNumber();
  const double screen = whole["simSeconds"].AsNumber();  // the run ends once the win screen is up
  ASSERT_GT(win, 0);
  ASSERT_GT(screen, win + 1.0);

  for (double share : {0.02, 0.3, 0.6, 0.9}) {
    const double stop = win + share * (screen - win);
    SCOPED_TRACE("stopped at " + std::to_string(stop) + " s");
    saveFolder = "stop" + std::to_string(share);
    ASSERT_EQ(Run({"--level", "1", "--autoplay", "--seconds", std::to_string(stop)}), 0);
    engine::DataValue r = Report();
    EXPECT_EQ(r["store"]["current_scene_index"].AsInt(), 1);
    EXPECT_FLOAT_EQ(r["store"]["playerMoney"].AsFloat(), coins);
  }
}

}  // namespace
