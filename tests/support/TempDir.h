// A folder of its own under the system's temporary folder, made when constructed and removed
// with everything in it when destroyed. Names carry the process id, a random number and a
// counter, so parallel runs (ctest -j, two benchmark runs) never share one.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  // <temp>/<prefix><pid>-<random>-<n>
  explicit TempDir(const std::string& prefix = "serpent-test-");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Empties the folder, keeping it.
  void Clear() const;

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
