/*
 * Collects what happens during a run and writes it out as one JSON report. The constructor
 * subscribes to the event hub, the location events, the character moments and the log, and the
 * callbacks then append entries in the order they arrive. The static callbacks reach the object
 * through one file-wide pointer, so they serve one report at a time. Write joins these lists with
 * values it reads at that moment, such as the clocks, the settings store and the snake, so it has
 * to run while those still hold the state to be reported.
 */
#include "app/RunReport.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"
#include "engine/platform/LocalAnalytics.h"
#include "game/snake/SnakeController.h"
#include "game/core/GameController.h"
#include "game/level/LocationController.h"
#include "game/track/Spline.h"
#include "game/world/Food.h"
#include "game/world/JointsManager.h"
#include "game/world/RagdollCharacter.h"

namespace {
// Set by the constructor and cleared by the destructor. With two reports alive, the one built last
// gets what the static callbacks append.
RunReport* g_report = nullptr;

void OnCharacter(const RagdollCharacter* who, RagdollCharacter::Moment moment, float speed) {
  if (!g_report || !who) return;
  // The position of the first joint's body replaces this one when there is such a body; a missing
  // manager, an empty list or a null first entry keeps the transform's.
  engine::Vector3 at = who->transform()->position();
  if (JointsManager* joints = who->jointsManager.Get())
    if (!joints->RBJoints.empty() && joints->RBJoints.front()) at = joints->RBJoints.front()->position();
  g_report->AddCharacterMoment(who->name(), RagdollCharacter::MomentName(moment), speed, at);
}
}  // namespace

void RunReport::AddCharacterMoment(std::string name, std::string what, double speed, const engine::Vector3& position) {
  characters_.push_back({engine::Time::frameCount(), engine::Time::timeAsDouble(), std::move(name), std::move(what), speed,
                         position});
}

RunReport::RunReport() {
  g_report = this;
  EventsController::SetObserver(&RunReport::OnHubEvent);
  LocationController::LocationLoaded.Add(&RunReport::OnLocationLoaded);
  LocationController::FinishPlaced.Add(&RunReport::OnFinishPlaced);
  RagdollCharacter::Happened.Add(&OnCharacter);
  // The sink captures this object, so the destructor has to remove it, using the id kept in sink_.
  // Only lines at error level are stored.
  sink_ = engine::Log::AddSink([this](const engine::LogLine& l) {
    if (l.level == engine::LogLevel::Error) errors_.push_back(l.text);
  });
}

RunReport::~RunReport() {
  engine::Log::RemoveSink(sink_);
  EventsController::SetObserver(nullptr);
  LocationController::LocationLoaded.Remove(&RunReport::OnLocationLoaded);
  LocationController::FinishPlaced.Remove(&RunReport::OnFinishPlaced);
  RagdollCharacter::Happened.Remove(&OnCharacter);
  // A report built later may have taken over the pointer, and then it is left alone.
  if (g_report == this) g_report = nullptr;
}

void RunReport::OnLocationLoaded(LocationController* location) {
  if (!g_report || !location) return;
  Spline* spline = location->mainLevelSpline.Get();
  GameController* game = GameController::get.Get();
  // The finish counts as not placed until OnFinishPlaced marks the entry. A missing spline or game
  // controller gives 0 for its value, and the food is counted as it stands in the scene at this
  // moment.
  g_report->levels_.push_back({location->GetInstanceID(), LocationController::locationIndex, location->levelName,
                               spline ? spline->Length : 0.0, static_cast<int>(engine::FindObjectsOfType<Food>().size()),
                               game ? game->levelMaxSegments : 0.0, false});
}

void RunReport::OnFinishPlaced(LocationController* location) {
  if (!g_report || !location) return;
  // Searched from the newest entry back, so if one controller has several entries, the latest gets
  // the mark. A finish whose controller has no entry changes nothing.
  for (auto it = g_report->levels_.rbegin(); it != g_report->levels_.rend(); ++it)
    if (it->controllerId == location->GetInstanceID()) {
      it->finishPlaced = true;
      return;
    }
}

void RunReport::OnHubEvent(const char* name, bool hasArg, const char* argName, double argNumber) {
  if (!g_report) return;
  // ReplaySession::AfterFrame remembers how many events it has read, so entries may be appended
  // but not removed or reordered. A null argument name is stored as an empty string.
  g_report->events_.push_back({engine::Time::frameCount(), engine::Time::timeAsDouble(), name, hasArg,
                               argName ? argName : "", argNumber});
  g_report->results_.OnHubEvent(name, argName ? argName : "", argNumber);
}

bool RunReport::Write(const std::string& path, double wallSeconds) const {
  using engine::JsonOut;
  const engine::TimeState& t = engine::Time::State();
  JsonOut root = JsonOut::Object();
  root.Set("frames", JsonOut(t.frameCount));
  root.Set("simSeconds", JsonOut(t.realTime));
  root.Set("gameSeconds", JsonOut(t.gameTime));
  root.Set("wallSeconds", JsonOut(wallSeconds));
  root.Set("state", JsonOut(EGameStateName(CoreController::gameState)));
  root.Set("assets", JsonOut(assets_));
  root.Set("frameCpuMs", JsonOut::Object().Set("mean", JsonOut(frameCpuMean_)).Set("p95", JsonOut(frameCpuP95_)));
  // Render quality, scene, analytics and snake are left out of the report when there is nothing to
  // tell, while lists such as events and errors are written even when empty.
  if (!renderQuality_.empty()) root.Set("renderQuality", JsonOut(renderQuality_));
  if (scene_) root.Set("scene", *scene_);
  JsonOut store = JsonOut::Object();
  if (engine::SettingsStore::HasCurrent()) {
    for (const auto& e : engine::SettingsStore::Current().Keys()) {
      switch (e.type) {
        case engine::SettingsStore::Type::Int: store.Set(e.key, JsonOut(static_cast<int>(e.intValue))); break;
        case engine::SettingsStore::Type::Float: store.Set(e.key, JsonOut(e.floatValue)); break;
        case engine::SettingsStore::Type::String: store.Set(e.key, JsonOut(e.stringValue)); break;
      }
    }
  }
  root.Set("store", store);
  JsonOut events = JsonOut::Array();
  for (const auto& e : events_) {
    JsonOut ev = JsonOut::Object();
    ev.Set("frame", JsonOut(e.frame)).Set("t", JsonOut(e.t)).Set("name", JsonOut(e.name));
    // A name wins over the number: an event with the name "win" and the number 3 writes "win", and
    // the number is used only when the name is empty. An event without an argument gets no such
    // key.
    if (e.hasArg) ev.Set("arg", e.argName.empty() ? JsonOut(e.argNumber) : JsonOut(e.argName));
    events.Push(ev);
  }
  root.Set("events", events);
  JsonOut characters = JsonOut::Array();
  for (const auto& c : characters_) {
    JsonOut at = JsonOut::Array();
    for (int i = 0; i < 3; ++i) at.Push(JsonOut(c.position[i]));
    JsonOut e = JsonOut::Object();
    e.Set("frame", JsonOut(c.frame)).Set("t", JsonOut(c.t)).Set("character", JsonOut(c.name)).Set("what", JsonOut(c.what));
    // The speed is stored with each moment but written just for this kind.
    if (c.what == "knockedDown") e.Set("speed", JsonOut(c.speed));
    e.Set("at", at);
    characters.Push(e);
  }
  root.Set("characters", characters);
  JsonOut errors = JsonOut::Array();
  for (const auto& e : errors_) errors.Push(JsonOut(e));
  root.Set("errors", errors);
  root.Set("results", results_.ToJson());
  JsonOut levels = JsonOut::Array();
  for (const auto& l : levels_) {
    JsonOut e = JsonOut::Object();
    e.Set("levelIndex", JsonOut(l.levelIndex)).Set("levelName", JsonOut(l.levelName));
    e.Set("splineLength", JsonOut(l.splineLength)).Set("foodCount", JsonOut(l.foodCount));
    e.Set("levelMaxSegments", JsonOut(l.levelMaxSegments)).Set("finishPlaced", JsonOut(l.finishPlaced));
    levels.Push(e);
  }
  root.Set("levels", levels);
  if (analytics_) {
    JsonOut progression = JsonOut::Array();
    for (const auto& e : analytics_->events())
      progression.Push(JsonOut::Object()
                           .Set("status", engine::ProgressionStatusName(e.status))
                           .Set("progression", e.progression));
    root.Set("analytics", progression);
  }
  SnakeController::Summary snake = SnakeController::CurrentSummary();
  if (snake.present) {
    JsonOut head = JsonOut::Array();
    head.Push(JsonOut(snake.headPosition.x)).Push(JsonOut(snake.headPosition.y)).Push(JsonOut(snake.headPosition.z));
    JsonOut o = JsonOut::Object();
    o.Set("segments", JsonOut(snake.segments))
        .Set("distance", JsonOut(snake.distance))
        .Set("isLarge", JsonOut(snake.isLarge))
        .Set("isDead", JsonOut(snake.isDead))
        .Set("head", head);
    root.Set("snake", o);
  }
  // Opening empties an existing file, so it comes after the whole tree has been built in memory.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "serpent: cannot write the report to '%s'\n", path.c_str());
    return false;
  }
  out << root.Dump(2) << "\n";
  return static_cast<bool>(out);
}
