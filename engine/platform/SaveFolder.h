// Where the game keeps what it saves: the settings store and anything else that must outlive
// the process. One folder per user, chosen in this order:
//   1. an explicit folder (the app's --save-dir),
//   2. $XDG_DATA_HOME/serpent, when XDG_DATA_HOME is set to an absolute path,
//   3. ~/.local/share/serpent ($HOME, else the password database's home).
#pragma once

#include <filesystem>

namespace engine {

class SaveFolder {
 public:
  // The folder the rules above pick, without touching the disk. Empty when there is no
  // override and no home folder to be found.
  static std::filesystem::path Locate(const std::filesystem::path& overrideDir = {});

  // Locate, then create the folder and its parents. On failure logs an error naming the
  // folder and the reason, and returns an empty path.
  static std::filesystem::path Prepare(const std::filesystem::path& overrideDir = {});
};

}  // namespace engine
