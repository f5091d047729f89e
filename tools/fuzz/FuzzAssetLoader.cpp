// Fuzz target for the data loader: every input is written as a template, a scene and a data
// asset, and loaded. Whatever the bytes, loading must end in an asset or a clean error: no
// crash, no hang, no leak. Built with libFuzzer by scripts/fuzz; the normal build replays the
// corpus as a test.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& root = fuzzing::ScratchDir();
  std::filesystem::create_directories(root / "scenes");
  for (const char* name : {"f.template.json", "scenes/f.scene.json", "f.asset.json"})
    fuzzing::WriteScratchFile(name, data, size);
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
