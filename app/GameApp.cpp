#include "app/GameApp.h"
#include "app/FrameCpuMeter.h"
#include "app/FrameTimeReadout.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/Autopilot.h"
#include "app/ConsoleLog.h"
#include "app/DeviceControls.h"
#include "app/InputTimeline.h"
#include "app/PrintableText.h"
#include "app/ProgressWatch.h"
#include "app/ReplaySession.h"
#include "app/RunReport.h"
#include "app/SampleScene.h"
#include "app/SettingOverride.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ProjectSettings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/render/GLBackend.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/render/WindowInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/LocalAnalytics.h"
#include "engine/platform/SaveFolder.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChallengeMode.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"

namespace fs = std::filesystem;

namespace {

// Exit status when there is no screen or no OpenGL 3.3 to draw with.
constexpr int kNoDisplay = 4;

fs::path FindAssets(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("SERPENT_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Installed: <prefix>/bin/serpent beside <prefix>/share/serpent, wherever the prefix now is.
    if (fs::path share = exe.parent_path().parent_path() / "share" / "serpent"; fs::is_regular_file(share / "project.json", ec))
      return share;
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
      if (fs::is_regular_file(p / "assets" / "project.json", ec)) return p / "assets";
  }
  return SERPENT_SOURCE_ASSETS;
}

// Why a file cannot be written at `path`, or "" when it can. Checked before the run, so a long run
// does not end with its output lost. A probe file made here is removed again.
std::string OutputProblem(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::is_directory(p, ec)) return "'" + path + "' is a folder, not a file";
  fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::exists(folder, ec)) return "the folder '" + folder.string() + "' does not exist";
  if (!fs::is_directory(folder, ec)) return "'" + folder.string() + "' is not a folder";
  const bool existed = fs::exists(p, ec);
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return "'" + path + "' cannot be written (" + std::strerror(errno) + ")";
  std::fclose(f);
  if (!existed) fs::remove(p, ec);
  return "";
}

// Seconds of simulated time without progress after which a level counts as stuck: far longer
// than any wait in the game (result screens, the finish run, a knock-back).
constexpr double kStallSeconds = 60;

std::string StallMessage(const ProgressWatch& watch, SnakeController* snake) {
  std::ostringstream s;
  s << "Level " << LocationController::locationIndex + 1;
  if (LocationController* lc = LocationController::get.Get()) s << " " << lc->levelName;
  s << ": no progress for " << watch.quietSeconds() << " s of simulated time (state "
    << EGameStateName(CoreController::gameState);
  if (snake) {
    s << ", snake at " << snake->curDistanceInCurv << " m";
    if (LocationController* lc = LocationController::get.Get(); lc && lc->mainLevelSpline)
      s << " of " << lc->mainLevelSpline->Length << " m";
  }
  s << "); stopping";
  return s.str();
}

}  // namespace

int GameApp::CheckOutputs() const {
  std::vector<std::pair<std::string, std::string>> outputs;  // option, file
  if (!options_.reportFile.empty()) outputs.push_back({"--report", options_.reportFile});
  if (!options_.audioOut.empty()) outputs.push_back({"--audio-out", options_.audioOut});
  if (!options_.recordFile.empty()) outputs.push_back({"--record", options_.recordFile});
  for (const auto& shot : options_.screenshots) outputs.push_back({"--screenshot", shot.file});
  int problems = 0;
  for (const auto& [option, file] : outputs)
    if (std::string why = OutputProblem(file); !why.empty()) {
      std::cerr << "serpent: " << option << " " << PrintableText::Of(file) << ": " << PrintableText::Of(why) << "\n";
      ++problems;
    }
  return problems;
}

int GameApp::CheckAssets() {
  fs::path assets = FindAssets(options_.assetsDir);
  int errors = 0;
  try {
    engine::ProjectSettings::Load(assets).ApplyToCore();
  } catch (const std::exception& e) {  // a data error, or the file system failing under it
    std::cerr << e.what() << "\n";
    ++errors;
  }
  engine::Runtime runtime;
  engine::AssetDatabase db(assets);
  engine::AssetDatabase::SetCurrent(&db);
  engine::Log::SetQuiet(true);  // each error is printed once, below
  std::vector<std::string> list;
  try {
    list = db.CheckAll();  // every file's failure is in the list; this is for the folder walk itself
  } catch (const std::exception& e) {
    list.push_back(assets.string() + ": the check stopped: " + e.what());
  }
  engine::Log::SetQuiet(false);
  for (auto& e : list) std::cerr << e << "\n";
  errors += static_cast<int>(list.size());
  engine::AssetDatabase::SetCurrent(nullptr);
  if (errors) {
    std::cerr << "serpent: " << errors << " asset error" << (errors == 1 ? "" : "s") << " in " << assets.string() << "\n";
    return 3;
  }
  std::cout << "assets OK: " << assets.string() << "\n";
  return 0;
}

int GameApp::Run() {
  if (options_.checkAssets) return CheckAssets();
  if (CheckOutputs() > 0) return 1;
  auto wallStart = std::chrono::steady_clock::now();
  ConsoleLog console(options_.verbose, ConsoleLog::TerminalHasColours());
  // A run plays the same whether it is the process's first or not (tests run several).
  engine::Random::ResetState();
  engine::Application::Reset();

  bool headless = options_.headless;
  // A window needs a screen: without one the player is told, rather than a game playing unseen.
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::cerr << "serpent: no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are unset);\n"
                 "  start it from a desktop session, or play without a window: serpent --headless --autoplay\n";
    return kNoDisplay;
  }
  if (!options_.assetsDir.empty()) {
    std::error_code ec;
    if (!fs::exists(options_.assetsDir, ec)) {
      std::cerr << "serpent: --assets " << PrintableText::Of(options_.assetsDir) << ": no such folder\n";
      return 2;
    }
    if (!fs::is_directory(options_.assetsDir, ec)) {
      std::cerr << "serpent: --assets " << PrintableText::Of(options_.assetsDir) << ": not a folder\n";
      return 2;
    }
  }

  std::unique_ptr<InputTimeline> timeline;
  if (!options_.inputFile.empty()) {
    try {
      timeline = std::make_unique<InputTimeline>(InputTimeline::Load(options_.inputFile));
    } catch (const std::exception& e) {
      std::cerr << "serpent: " << e.what() << "\n";  // InputTimeline makes its messages printable
      return 2;
    }
  }

  fs::path assets = FindAssets(options_.assetsDir);
  engine::ProjectSettings project;
  try {
    project = engine::ProjectSettings::Load(assets);
  } catch (const engine::DataError& e) {
    std::cerr << "serpent: " << e.what() << "\n";
    return 3;
  }

  ReplaySession replays(options_, project.referenceResolution);
  if (int status = replays.Load()) return status;

  fs::path saveDir = engine::SaveFolder::Prepare(options_.saveDir);
  engine::SettingsStore store(saveDir);
  // The whole log of the last run, for a player's bug report.
  if (!saveDir.empty() && !console.OpenFile(saveDir / "serpent.log"))
    engine::Log::Warning("Log: cannot write " + (saveDir / "serpent.log").string());
  // Progress that cannot be kept is a failure the player hears of, not a log line in passing.
  std::vector<std::string> startupErrors;
  {
    fs::path shown = engine::SaveFolder::Locate(options_.saveDir);
    if (saveDir.empty())
      startupErrors.push_back("the save folder " + PrintableText::Of(shown.string()) +
                              " cannot be used (a file is in its place, or it cannot be made); nothing will be saved");
    else if (!store.persistent() || access(saveDir.c_str(), W_OK) != 0)
      startupErrors.push_back("the save folder " + PrintableText::Of(saveDir.string()) +
                              " cannot be written (no rights?); nothing will be saved");
  }
  // The outside services work offline here: progression events go to the save folder.
  auto analytics = std::make_unique<engine::LocalAnalytics>(saveDir);
  const engine::LocalAnalytics* analyticsLog = analytics.get();
  engine::AnalyticsSdk::Install(std::move(analytics));
  const char* envKey = std::getenv("SERPENT_ATTRIBUTION_KEY");
  engine::AttributionSdk::SetConfiguredApiKey(envKey && *envKey ? envKey : project.attributionApiKey);
  for (auto& [k, v] : options_.sets)
    if (!SettingOverride::Apply(store, k, v)) {
      std::cerr << "serpent: --set " << k << "=" << v << ": not a value that key can hold\n";
      return 2;
    }

  replays.OpenStores(store, saveDir);

  // Sound: a headless run (or one that records its mix) renders through the loopback device in
  // step with the game clock; a window plays on the sound card.
  engine::AudioDeviceSettings audio;
  audio.output = options_.noAudio ? engine::AudioOutput::None
                 : (headless || !options_.audioOut.empty()) ? engine::AudioOutput::Loopback
                                                            : engine::AudioOutput::Device;
  audio.captureFile = options_.audioOut;
  engine::AudioDevice::SetSettings(audio);

  // Pixels: a real window, or for headless screenshots a hidden one on the offscreen driver;
  // plain headless runs draw nothing (the null backend keeps the CPU side honest).
  std::unique_ptr<engine::Window> window;
  if (!headless || !options_.screenshots.empty()) {
    if (headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window = std::make_unique<engine::Window>();
    engine::WindowOptions wo;
    wo.width = options_.windowWidth;
    wo.height = options_.windowHeight;
    wo.hidden = headless;
    wo.fullscreen = !headless && store.GetInt("Fullscreen", 0) > 0;  // as the settings left it
    wo.vsync = !headless;
    wo.iconFile = (assets / "icons" / "serpent.png").string();
    if (!window->Init(wo)) {
      window.reset();
      if (headless)
        std::cerr << "serpent: --screenshot needs an OpenGL 3.3 context on the offscreen video driver (see above)\n";
      else
        std::cerr << "serpent: the game's window cannot be opened (see above): it needs a working display and\n"
                     "  OpenGL 3.3; play without a window with: serpent --headless --autoplay\n";
      return kNoDisplay;
    }
  }

  RunReport report;
  report.SetAnalytics(analyticsLog);
  report.SetAssets(assets.string());
  int failures = 0;
  for (const std::string& why : startupErrors) {
    std::cerr << "serpent: " << why << "\n";
    report.AddError(why);
    if (window) engine::Window::ShowError("Serpent", "Your progress cannot be saved:\n" + why);
    // A headless run exists to be checked: an unusable save fails it.
    if (headless) ++failures;
  }
  engine::Runtime runtime;
  project.ApplyToCore();
  engine::AssetDatabase db(assets);
  engine::AssetDatabase::SetCurrent(&db);
  db.AttachToSceneManager();
  if (timeline) {
    timeline->SetReferenceResolution(project.referenceResolution);
    runtime.AddHook(timeline.get());
  }
  std::unique_ptr<Autopilot> pilot;
  if (options_.autoplay || replays.wantsAutopilot()) {
    pilot = std::make_unique<Autopilot>();
    runtime.AddHook(pilot.get());  // before the input system: its queue is read this frame
  }
  replays.AddInputHook(runtime);
  auto& input = runtime.Module<engine::InputSystem>();
  replays.AddRecordHooks(runtime);
  DeviceControls devices;
  runtime.AddHook(&devices);  // after the input system: it reads this frame's keys
  auto& render = runtime.Module<engine::RenderSystem>();
  std::unique_ptr<engine::WindowInput> bridge;
  if (window) {
    auto backend = std::make_unique<engine::GLBackend>(*window);
    if (!backend->ok()) {
      std::cerr << "serpent: OpenGL 3.3 is there but the renderer cannot start on it (see above)\n";
      return kNoDisplay;
    }
    // Quality: the command line's, else the one stored by the settings screen, else by the driver.
    std::string quality = options_.quality;
    if (quality.empty() && store.HasKey("Quality"))
      quality = engine::RenderPipelineSettings::QualityName(
          static_cast<engine::RenderQuality>(std::clamp(store.GetInt("Quality", 1), 0, 2)));
    report.SetRenderQuality(engine::RenderPipelineSettings::QualityName(engine::RenderPipelineSettings::active()->ChooseQuality(
        quality, backend->softwareRenderer(), "settings store key \"Quality\"")));
    render.SetBackend(std::move(backend));
    bridge = std::make_unique<engine::WindowInput>(*window, input);
  } else {
    render.SetHeadlessSize(options_.windowWidth, options_.windowHeight);
    input.SetScreenSize(options_.windowWidth, options_.windowHeight);
  }
  runtime.Module<engine::AudioDevice>();

  if (options_.level) {
    // As LoadLocation does: the scene's location loading reads the saved index.
    PlayerData::setCurSceneIndex(*options_.level - 1);
    LocationController::locationIndex = *options_.level - 1;
  }
  // A challenge left going by an earlier run in this process is not this run's.
  if (options_.challenge) ChallengeMode::Begin(*options_.challenge);
  else ChallengeMode::End();
  replays.BeforeFirstScene();
  const std::string firstScene = options_.scene.empty() ? project.firstScene : options_.scene;
  if (!runtime.scenes().LoadSceneNow(firstScene)) {
    std::cerr << "serpent: the first scene '" << firstScene << "' did not load\n";
    return 3;
  }
  if (int status = replays.AfterFirstScene()) return status;
  if (options_.level)
    if (LocationController* lc = LocationController::get.Get()) {
      // Past the last location the game goes on from the middle of the list: say where.
      const int n = static_cast<int>(lc->levelSlineMeshes.size());
      if (n > 0 && *options_.level > n)
        std::cerr << "serpent: --level " << *options_.level << ": there are " << n << " levels; past the last the game "
                  << "goes on from the middle, so this is level " << PlayerData::curSceneIndexIn(n) + 1 << "\n";
    }

  auto frameDelta = [&]() -> float {
    int fps = options_.fps ? *options_.fps : (engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60);
    return 1.0f / static_cast<float>(fps);
  };
  // Without a limit a headless run plays ten seconds; a window plays until it is closed.
  bool limited = (headless && !options_.playLevels && options_.replayFile.empty()) || options_.frames || options_.seconds;
  double seconds = options_.seconds ? *options_.seconds : (options_.frames ? 0.0 : 10.0);
  std::vector<AppOptions::Screenshot> shots = options_.screenshots;
  long frames = 0;
  size_t printedLevels = 0;
  // A failure of the run is said at once and kept for the report; the run then ends non-zero.
  auto fail = [&](const std::string& why) {
    std::cerr << "serpent: " << why << "\n";
    report.AddError(why);
    ++failures;
  };
  // On the virtual clock nobody is waiting at the screen: a level that stops moving is stuck.
  std::unique_ptr<ProgressWatch> watch;
  if (headless && options_.playLevels) watch = std::make_unique<ProgressWatch>(kStallSeconds);
  size_t seenEvents = 0;
  long sceneLoads = 0;
  engine::Application::SetFullscreen(window && window->fullscreen());
  bool fullscreenAsked = window && window->fullscreen();
  double last = engine::Window::Now();
  // Seconds the run has lasted, paused or not: the game's own clocks stop while it is paused.
  double runClock = 0;
  FrameCpuMeter cpuMeter;
  std::unique_ptr<FrameTimeReadout> readout;
  if (options_.showFps && !headless) readout = std::make_unique<FrameTimeReadout>();
  while (true) {
    if (limited) {
      if (options_.frames) {
        if (frames >= *options_.frames) break;
      } else if (runClock >= seconds - 1e-9) {
        break;
      }
    }
    if (engine::Application::quitRequested()) break;
    float dt = frameDelta();
    double frameStart = engine::Window::Now();
    if (!headless) {
      window->PollEvents();
      if (window->quitRequested()) break;
      if (!replays.playing()) engine::Application::SetFocused(window->focused());  // a replay's is recorded
      // F11 switches the window itself; the settings switch it through the application.
      if (window->fullscreen() != fullscreenAsked) {
        fullscreenAsked = window->fullscreen();
        engine::Application::SetFullscreen(fullscreenAsked);
        store.SetInt("Fullscreen", fullscreenAsked ? 1 : 0);  // what the settings screen shows
      } else if (engine::Application::fullscreen() != window->fullscreen()) {
        window->SetFullscreen(engine::Application::fullscreen());
        fullscreenAsked = window->fullscreen();
      }
      if (window->minimized()) {
        // Nothing to see: wait, and do not hand the game the time spent away.
        engine::Window::Sleep(0.05);
        last = engine::Window::Now();
        continue;
      }
      dt = static_cast<float>(frameStart - last);
      last = frameStart;
    }
    const auto& played = report.results().entries();
    if (options_.playLevels) {
      int k = *options_.playLevels;
      if (pilot) pilot->tapResultScreens = static_cast<int>(played.size()) < k;
      if (static_cast<int>(played.size()) >= k && report.results().LastLevelSettled()) break;
      // A level that never ends (nobody playing, or a snake stuck) must not run for ever.
      if (watch) {
        SnakeController* snake = SnakeController::get.Get();
        for (; seenEvents < report.events().size(); ++seenEvents)
          if (report.events()[seenEvents].name == "OnNewSceneLoaded") ++sceneLoads;
        watch->Observe(runClock, sceneLoads,
                       static_cast<int>(CoreController::gameState), snake ? snake->curDistanceInCurv : 0.0);
        if (watch->stalled()) {
          fail(StallMessage(*watch, snake));
          break;
        }
      }
      if (runClock > 3600.0 * k) {
        fail("no result after an hour of simulated play per level; stopping");
        break;
      }
    }
    // Paused, the game is handed no time at all; the frame still takes input and draws.
    if (!replays.BeforeFrame(dt)) break;
    const bool paused = engine::Application::paused();
    if (paused && timeline) timeline->AddPausedTime(dt);
    cpuMeter.BeginFrame();
    runtime.Frame(paused ? 0.0f : dt);
    cpuMeter.EndFrame();
    replays.AfterFrame(report);
    runClock += dt;
    if (readout) readout->Frame(dt, cpuMeter.lastMs());
    ++frames;
    // One line per level, once its result screen is settled (the coins are known then).
    for (size_t settled = report.results().SettledCount(); printedLevels < settled; ++printedLevels)
      std::cout << LevelResults::Line(played[printedLevels]) << std::endl;
    for (auto it = shots.begin(); it != shots.end();) {
      if (runtime.time().gameTime + 1e-9 >= it->seconds) {
        if (!render.SaveScreenshot(it->file)) fail("--screenshot: could not write " + PrintableText::Of(it->file));
        it = shots.erase(it);
      } else {
        ++it;
      }
    }
    if (!headless) {
      window->Swap();
      int fps = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
      double left = 1.0 / fps - (engine::Window::Now() - frameStart);
      if (left > 0) engine::Window::Sleep(left);
    }
  }

  for (const auto& shot : shots) {
    std::ostringstream why;
    why << "--screenshot " << PrintableText::Of(shot.file) << "@" << shot.seconds << ": the run ended at "
        << runtime.time().gameTime << " s of game time, before the screenshot was due";
    fail(why.str());
  }
  for (; printedLevels < report.results().entries().size(); ++printedLevels)
    std::cout << LevelResults::Line(report.results().entries()[printedLevels]) << std::endl;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (headless) {
    std::cout << "serpent: " << frames << " frames, " << runClock << " s simulated in " << wall
              << " s, state " << EGameStateName(CoreController::gameState) << ", at level "
              << engine::SettingsStore::Current().GetInt("current_scene_index", 0) + 1 << ", " << report.errors().size() << " errors\n";
  }
  failures += replays.Finish();
  report.SetFrameCpu(cpuMeter.meanMs(), cpuMeter.p95Ms());
  if (!options_.scene.empty()) report.SetScene(SampleScene::Summary(options_.scene));
  int status = failures > 0 ? 1 : 0;
  if (!options_.reportFile.empty() && !report.Write(options_.reportFile, wall)) status = 1;
  runtime.RemoveHook(timeline.get());
  runtime.RemoveHook(&devices);
  runtime.RemoveHook(pilot.get());
  replays.RemoveHooks(runtime);
  if (auto* dev = runtime.FindModule<engine::AudioDevice>()) dev->CloseCapture();
  engine::AssetDatabase::SetCurrent(nullptr);
  return status;
}
