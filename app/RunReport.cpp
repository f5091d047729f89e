#include "app/RunReport.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/CoreController.h"
#include "game/core/EventsController.h"

namespace {
RunReport* g_report = nullptr;
}

RunReport::RunReport() {
  g_report = this;
  EventsController::SetObserver(&RunReport::OnHubEvent);
  sink_ = engine::Log::AddSink([this](const engine::LogLine& l) {
    if (l.level == engine::LogLevel::Error) errors_.push_back(l.text);
  });
}

RunReport::~RunReport() {
  engine::Log::RemoveSink(sink_);
  EventsController::SetObserver(nullptr);
  if (g_report == this) g_report = nullptr;
}

void RunReport::OnHubEvent(const char* name, bool hasArg, const char* argName, double argNumber) {
  if (!g_report) return;
  g_report->events_.push_back({engine::Time::frameCount(), engine::Time::timeAsDouble(), name, hasArg,
                               argName ? argName : "", argNumber});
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
    if (e.hasArg) ev.Set("arg", e.argName.empty() ? JsonOut(e.argNumber) : JsonOut(e.argName));
    events.Push(ev);
  }
  root.Set("events", events);
  JsonOut errors = JsonOut::Array();
  for (const auto& e : errors_) errors.Push(JsonOut(e));
  root.Set("errors", errors);
  root.Set("results", results);
  // Sections added by other parts of the game.
  root.Set("extra", extra);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "serpent: cannot write the report to '%s'\n", path.c_str());
    return false;
  }
  out << root.Dump(2) << "\n";
  return static_cast<bool>(out);
}
