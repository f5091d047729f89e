// Headless engine fixture: a fresh Runtime on the virtual clock and a temporary save folder.
// Step frames or seconds and look at the state; every test starts from a clean runtime.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of 1/fps seconds on the virtual clock.
  void StepFrame();
  void StepFrames(int n);
  // Frames until `seconds` of real (virtual-clock) time have passed.
  void StepSeconds(float seconds);

  engine::Runtime& runtime() { return *runtime_; }
  const std::filesystem::path& saveDir() const { return saveDir_->path(); }

  float fps = 60.0f;
  std::unique_ptr<TempDir> saveDir_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::vector<engine::LogLine> logLines;
  int errorCount() const;
  bool Logged(const std::string& text) const;

 private:
  int sink_ = 0;
};

}  // namespace testsupport
