// Collects what a run did (hub events, error lines) and writes the JSON report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/LevelResults.h"
#include "engine/data/JsonOut.h"
#include "engine/math/Math.h"

class LocationController;
namespace engine {
class LocalAnalytics;
}

class RunReport {
 public:
  RunReport();
  ~RunReport();

  struct EventRecord {
    long frame;
    double t;
    std::string name;
    bool hasArg;
    std::string argName;
    double argNumber;
  };
  const std::vector<EventRecord>& events() const { return events_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // A failure of the run itself (a file not written, a stalled level): kept with the game's
  // error lines even when the game has turned its log off.
  void AddError(std::string text) { errors_.push_back(std::move(text)); }
  // One per location loaded, in load order: taken once its layout is built (main spline, food).
  struct LevelRecord {
    int controllerId;  // the LocationController that loaded it
    int levelIndex;
    std::string levelName;
    double splineLength;  // m
    int foodCount;
    double levelMaxSegments;
    bool finishPlaced;
  };
  const std::vector<LevelRecord>& levels() const { return levels_; }

  // What befell the characters by the track: knocked down (at what speed), stood up, stayed down,
  // fell off the world; where their first part was then.
  void AddCharacterMoment(std::string name, std::string what, double speed, const engine::Vector3& position);

  // One entry per level played.
  LevelResults& results() { return results_; }
  const LevelResults& results() const { return results_; }

  // The progression events the run's analytics back end received go into the report.
  void SetAnalytics(const engine::LocalAnalytics* analytics) { analytics_ = analytics; }
  // The assets folder the run played from.
  void SetAssets(std::string folder) { assets_ = std::move(folder); }
  // Main-thread CPU per frame, milliseconds, and the rendering quality in use.
  void SetFrameCpu(double meanMs, double p95Ms) { frameCpuMean_ = meanMs, frameCpuP95_ = p95Ms; }
  void SetRenderQuality(std::string quality) { renderQuality_ = std::move(quality); }
  // The sample scene that ran, when one did (see SampleScene::Summary).
  void SetScene(engine::JsonOut scene) { scene_ = std::move(scene); }

  // Writes the report; returns false (with a message on stderr) when the file cannot be written.
  bool Write(const std::string& path, double wallSeconds) const;

 private:
  static void OnHubEvent(const char* name, bool hasArg, const char* argName, double argNumber);
  static void OnLocationLoaded(LocationController* location);
  static void OnFinishPlaced(LocationController* location);
  std::vector<LevelRecord> levels_;
  LevelResults results_;
  std::vector<EventRecord> events_;
  struct CharacterRecord {
    long frame;
    double t;
    std::string name, what;
    double speed;
    engine::Vector3 position;
  };
  std::vector<CharacterRecord> characters_;
  std::vector<std::string> errors_;
  int sink_ = 0;
  std::string assets_;
  const engine::LocalAnalytics* analytics_ = nullptr;
  double frameCpuMean_ = 0, frameCpuP95_ = 0;
  std::string renderQuality_;
  std::optional<engine::JsonOut> scene_;
};
