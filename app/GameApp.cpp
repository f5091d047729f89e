#include "app/GameApp.h"
#include "app/FrameCpuMeter.h"
#include "app/FrameTimeReadout.h"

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
#include "app/InputTimeline.h"
#include "app/PrintableText.h"
#include "app/ProgressWatch.h"
#include "app/RunReport.h"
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
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/LocalAnalytics.h"
#include "engine/platform/SaveFolder.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/CoreController.h"
#include "game/core/EGameState.h"
#include "game/core/PlayerData.h"
#include "game/level/LocationController.h"
#include "game/snake/SnakeController.h"
#include "game/track/Spline.h"

namespace fs = std::filesystem;

namespace {

fs::path FindAssets(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("SERPENT_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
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
  // A run plays the same whether it is the process's first or not (tests run several).
  engine::Random::ResetState();

  bool headless = options_.headless;
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::cerr << "serpent: no display, playing headless\n";
    headless = true;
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

  fs::path saveDir = engine::SaveFolder::Prepare(options_.saveDir);
  engine::SettingsStore store(saveDir);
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
    wo.vsync = !headless;
    if (!window->Init(wo)) {
      window.reset();
      if (!headless) std::cerr << "serpent: no window could be opened, playing headless\n";
      headless = true;
    }
  }

  RunReport report;
  report.SetAnalytics(analyticsLog);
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
  if (options_.autoplay) {
    pilot = std::make_unique<Autopilot>();
    runtime.AddHook(pilot.get());  // before the input system: its queue is read this frame
  }
  auto& input = runtime.Module<engine::InputSystem>();
  auto& render = runtime.Module<engine::RenderSystem>();
  std::unique_ptr<engine::WindowInput> bridge;
  if (window) {
    auto backend = std::make_unique<engine::GLBackend>(*window);
    // Quality: the command line's, else the store's, else by the driver.
    std::string quality = options_.quality.empty() ? store.GetString("quality", "") : options_.quality;
    report.SetRenderQuality(engine::RenderPipelineSettings::QualityName(engine::RenderPipelineSettings::active()->ChooseQuality(
        quality, backend->softwareRenderer(), "settings store key \"quality\"")));
    if (backend->ok()) render.SetBackend(std::move(backend));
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
  if (!runtime.scenes().LoadSceneNow(project.firstScene)) {
    std::cerr << "serpent: the first scene '" << project.firstScene << "' did not load\n";
    return 3;
  }

  auto frameDelta = [&]() -> float {
    int fps = options_.fps ? *options_.fps : (engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60);
    return 1.0f / static_cast<float>(fps);
  };
  // Without a limit a headless run plays ten seconds; a window plays until it is closed.
  bool limited = (headless && !options_.playLevels) || options_.frames || options_.seconds;
  double seconds = options_.seconds ? *options_.seconds : (options_.frames ? 0.0 : 10.0);
  std::vector<AppOptions::Screenshot> shots = options_.screenshots;
  long frames = 0;
  size_t printedLevels = 0;
  // A failure of the run is said at once and kept for the report; the run then ends non-zero.
  int failures = 0;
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
  double last = engine::Window::Now();
  FrameCpuMeter cpuMeter;
  std::unique_ptr<FrameTimeReadout> readout;
  if (options_.showFps && !headless) readout = std::make_unique<FrameTimeReadout>();
  while (true) {
    if (limited) {
      if (options_.frames) {
        if (frames >= *options_.frames) break;
      } else if (runtime.time().realTime >= seconds - 1e-9) {
        break;
      }
    }
    float dt = frameDelta();
    double frameStart = engine::Window::Now();
    if (!headless) {
      window->PollEvents();
      if (window->quitRequested()) break;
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
        watch->Observe(runtime.time().realTime, sceneLoads,
                       static_cast<int>(CoreController::gameState), snake ? snake->curDistanceInCurv : 0.0);
        if (watch->stalled()) {
          fail(StallMessage(*watch, snake));
          break;
        }
      }
      if (runtime.time().realTime > 3600.0 * k) {
        fail("no result after an hour of simulated play per level; stopping");
        break;
      }
    }
    cpuMeter.BeginFrame();
    runtime.Frame(dt);
    cpuMeter.EndFrame();
    if (readout) readout->Frame(dt, cpuMeter.lastMs());
    ++frames;
    // One line per level, once its result screen is settled (the coins are known then).
    if (headless) {
      for (size_t settled = report.results().SettledCount(); printedLevels < settled; ++printedLevels)
        std::cout << LevelResults::Line(played[printedLevels]) << std::endl;
    }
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
  if (headless)
    for (; printedLevels < report.results().entries().size(); ++printedLevels)
      std::cout << LevelResults::Line(report.results().entries()[printedLevels]) << std::endl;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (headless) {
    std::cout << "serpent: " << frames << " frames, " << runtime.time().realTime << " s simulated in " << wall
              << " s, state " << EGameStateName(CoreController::gameState) << ", level index "
              << store.GetInt("current_scene_index", 0) << ", " << report.errors().size() << " errors\n";
  }
  report.SetFrameCpu(cpuMeter.meanMs(), cpuMeter.p95Ms());
  int status = failures > 0 ? 1 : 0;
  if (!options_.reportFile.empty() && !report.Write(options_.reportFile, wall)) status = 1;
  runtime.RemoveHook(timeline.get());
  runtime.RemoveHook(pilot.get());
  if (auto* dev = runtime.FindModule<engine::AudioDevice>()) dev->CloseCapture();
  engine::AssetDatabase::SetCurrent(nullptr);
  return status;
}
