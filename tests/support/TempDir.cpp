/*
 * Creates a test's scratch folder on disk and deletes it again; failing to create it throws, while
 * errors from removing it are dropped.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          (prefix + std::to_string(::getpid()) + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // Taking the error code keeps a filesystem error from throwing out of the destructor, which
  // would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Clear() const {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace testsupport
