// Fuzz target for the settings store opening a save folder whose settings.db holds the
// fuzzer's bytes (a damaged file, a foreign database, a real store with odd rows). Opening
// must give a usable store: every key listed reads back, and a value written is there after
// the store is opened again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/SettingsStore.h"
#include "tools/fuzz/FuzzInput.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = fuzzing::ScratchDir() / "save";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  fuzzing::WriteScratchFile("save/settings.db", data, size);
  bool persistent = false;
  {
    engine::SettingsStore store(folder);
    persistent = store.persistent();
    for (const auto& e : store.Keys()) {
      Check(store.HasKey(e.key));
      if (e.type == engine::SettingsStore::Type::String) Check(store.GetString(e.key, "\x01") == e.stringValue);
      if (e.type == engine::SettingsStore::Type::Int) Check(store.GetInt(e.key, 0) == e.intValue);
    }
    Check(store.SetInt("fuzz_written", 7));
  }
  engine::SettingsStore again(folder);
  if (persistent) Check(again.GetInt("fuzz_written", 0) == 7);
  return 0;
}
