// What the fuzz targets share: a temporary folder of the process's own, removed at exit, and a
// way to put the fuzzer's bytes into a file there for loaders that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzzing {

// The folder; made, and the log quietened, on first use.
const std::filesystem::path& ScratchDir();
// Writes the bytes to ScratchDir()/name (replacing it) and returns the file's path.
std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzzing
