// Fuzz target for `--set KEY=VALUE`: the input is the option's argument as the command line
// gives it (up to the first NUL, as argv would). Parsing ends in options or
// std::invalid_argument; a value the store took reads back, from a store opened again, as
// what was written; a value refused leaves the key out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SettingOverride.h"
#include "engine/platform/SettingsStore.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string arg(reinterpret_cast<const char*>(data), size);
  arg = arg.substr(0, arg.find('\0'));
  std::vector<std::string> args = {"serpent", "--set", arg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  AppOptions options;
  try {
    options = CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (options.sets.size() != 1) std::abort();
  const auto& [key, value] = options.sets.front();
  if (key.empty() || key + "=" + value != arg) std::abort();

  const std::filesystem::path folder = fuzzing::ScratchDir() / "save";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  bool applied = false;
  std::string text;
  {
    engine::SettingsStore store(folder);
    applied = SettingOverride::Apply(store, key, value);
    if (applied != store.HasKey(key)) std::abort();
    for (const auto& e : store.Keys())
      if (e.key == key) text = e.ValueText();
  }
  if (!applied) return 0;
  engine::SettingsStore again(folder);
  for (const auto& e : again.Keys())
    if (e.key == key) {
      if (e.ValueText() != text) std::abort();
      if (e.type == engine::SettingsStore::Type::String && e.stringValue != value) std::abort();
      return 0;
    }
  std::abort();  // the key was lost
}
