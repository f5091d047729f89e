/*
 * Works out the per-user save folder and creates it on request. Locate only derives a path from
 * the override, the environment and the password database; Prepare takes that path and touches the
 * disk. An empty path means failure throughout, so callers must test for it before appending a
 * file name, or the result would be relative to the working directory.
 */
#include "engine/platform/SaveFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kFolderName = "serpent";

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service, a stripped environment): ask the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no limit to report, and the buffer is then 16384 bytes.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are checked.
  // The strings in pw live in buf; returning a path copies the name before buf is freed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::filesystem::path SaveFolder::Locate(const std::filesystem::path& overrideDir) {
  // An override is returned as given, without the folder name appended, and a relative one stays
  // relative.
  if (!overrideDir.empty()) return overrideDir;
  // The base directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / kFolderName;
  }
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return {};
  return home / ".local" / "share" / kFolderName;
}

std::filesystem::path SaveFolder::Prepare(const std::filesystem::path& overrideDir) {
  std::filesystem::path dir = Locate(overrideDir);
  if (dir.empty()) {
    Log::Error("Save folder: no --save-dir, no XDG_DATA_HOME and no home folder; nothing can be saved");
    return {};
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("Save folder: cannot create " + dir.string() + ": " + ec.message());
    return {};
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    Log::Error("Save folder: " + dir.string() + " exists but is not a folder");
    return {};
  }
  return dir;
}

}  // namespace engine
