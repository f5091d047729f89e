/*
 * Builds a fresh runtime for each test, captures what is logged meanwhile, and advances the clock
 * in frames of 1/fps seconds.
 */
#include "tests/support/EngineFixture.h"

namespace testsupport {

void EngineFixture::SetUp() {
  engine::Log::SetEnabled(true);
  engine::Log::SetQuiet(true);
  sink_ = engine::Log::AddSink([this](const engine::LogLine& l) { logLines.push_back(l); });
  saveDir_ = std::make_unique<TempDir>();
  runtime_ = std::make_unique<engine::Runtime>();
}

void EngineFixture::TearDown() {
  // The runtime goes before the sink, so lines logged while it shuts down still reach `logLines`.
  runtime_.reset();
  engine::Log::RemoveSink(sink_);
  engine::Log::SetEnabled(true);
  saveDir_.reset();
}

void EngineFixture::StepFrame() { runtime_->Frame(1.0f / fps); }

void EngineFixture::StepFrames(int n) {
  for (int i = 0; i < n; ++i) StepFrame();
}

void EngineFixture::StepSeconds(float seconds) {
  // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
  // extra frame.
  double end = runtime_->time().realTime + seconds - 1e-6;
  while (runtime_->time().realTime < end) StepFrame();
}

int EngineFixture::errorCount() const {
  int n = 0;
  for (auto& l : logLines)
    if (l.level == engine::LogLevel::Error) ++n;
  return n;
}

bool EngineFixture::Logged(const std::string& text) const {
  for (auto& l : logLines)
    if (l.text == text) return true;
  return false;
}

}  // namespace testsupport
