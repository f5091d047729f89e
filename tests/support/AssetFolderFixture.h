// An engine fixture whose asset database reads a temporary folder the test writes its own
// files into (templates, meshes, materials), current for the test's length.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/data/AssetDatabase.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class AssetFolderFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    db = std::make_unique<engine::AssetDatabase>(saveDir());
    engine::AssetDatabase::SetCurrent(db.get());
  }
  void TearDown() override {
    runtime_.reset();  // objects built from the assets go first
    engine::AssetDatabase::SetCurrent(nullptr);
    db.reset();
    EngineFixture::TearDown();
  }
  // Writes `text` to `path` under the folder (parents made as needed).
  void Write(const std::string& path, const std::string& text) {
    const std::filesystem::path full = saveDir() / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  std::unique_ptr<engine::AssetDatabase> db;
};

}  // namespace testsupport
