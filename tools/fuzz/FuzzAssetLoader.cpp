// Fuzz target for the data loader: every input is written as a template, a scene and a data
// asset, and loaded. Whatever the bytes, loading must end in an asset or a clean error: no
// crash, no hang, no leak. Built with libFuzzer by tools/fuzz/run.sh; the normal build replays
// the corpus as a test.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = fs::temp_directory_path() / ("serpent-fuzz-" + std::to_string(getpid()));
  static bool once = [] {
    fs::create_directories(root / "scenes");
    engine::Log::SetQuiet(true);
    return true;
  }();
  (void)once;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"f.template.json", "scenes/f.scene.json", "f.asset.json"}) {
    std::ofstream(root / name, std::ios::binary | std::ios::trunc) << text;
  }
  engine::Runtime runtime;
  engine::AssetDatabase db(root);
  engine::AssetDatabase::SetCurrent(&db);
  db.Load("f.template.json");
  db.Load("scenes/f.scene.json");
  db.Load("f.asset.json");
  if (db.SceneExists("f")) db.BuildScene("f");
  engine::AssetDatabase::SetCurrent(nullptr);
  return 0;
}
