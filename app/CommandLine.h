// The options of the serpent executable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct AppOptions {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<int> fps;
  std::optional<int> level;  // 1-based, as the screens show it
  std::optional<int> challenge;  // the seed of a challenge track to play
  bool autoplay = false;
  std::optional<int> playLevels;
  std::string saveDir;
  std::string assetsDir;
  std::string inputFile;
  std::string reportFile;
  std::string recordFile, replayFile;
  std::vector<std::pair<std::string, std::string>> sets;
  bool checkAssets = false;
  bool help = false;
  bool version = false;
  bool verbose = false;
  int windowWidth = 540, windowHeight = 960;
  struct Screenshot {
    std::string file;
    double seconds = 0;  // game time
  };
  std::vector<Screenshot> screenshots;
  bool noAudio = false;
  std::string audioOut;
  std::string quality;  // low, medium or high; empty: the settings store's, else by the driver
  bool showFps = false;
  std::string scene;  // a sample scene to run instead of the game
};

class CommandLine {
 public:
  // Throws std::invalid_argument with a message for the user on bad usage.
  static AppOptions Parse(int argc, char** argv);
  static std::string HelpText();
  static std::string VersionText();
};
