/*
 * Writing goes through ScratchDir, so either function may be called first; the function-local
 * statics run their setup once.
 */
#include "tools/fuzz/FuzzInput.h"

#include <fstream>

#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace fuzzing {

const std::filesystem::path& ScratchDir() {
  static const testsupport::TempDir dir("serpent-fuzz-");
  static const bool quiet = [] {
    engine::Log::SetQuiet(true);
    return true;
  }();
  (void)quiet;
  return dir.path();
}

std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  std::filesystem::path file = ScratchDir() / name;
  // The unnamed stream closes at the end of this statement, so the bytes are flushed before a
  // loader gets the path.
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return file;
}

}  // namespace fuzzing
