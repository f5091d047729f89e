// Runs the serpent app in-process, headless, with a fresh save folder and a report file in a
// temporary folder; the report is read back for the test to inspect.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/data/DataValue.h"
#include "tests/support/EngineFixture.h"

class HeadlessRun : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  std::string saveFolder = "save";  // under the temporary folder; a new name starts a fresh save
  // serpent --headless --save-dir <tmp>/<saveFolder> --report <tmp>/r.json <args...>; the exit status.
  int Run(std::vector<std::string> args) {
    std::vector<std::string> all = {"serpent", "--headless", "--save-dir", Path(saveFolder), "--report", Path("r.json")};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    return GameApp(CommandLine::Parse(static_cast<int>(argv.size()), argv.data())).Run();
  }
  engine::DataValue Report() const {
    std::ifstream in(Path("r.json"));
    std::stringstream ss;
    ss << in.rdbuf();
    return engine::DataValue::Parse(ss.str(), "r.json");
  }
};
