// The replays kept in the save folder (replays/): one file per finished level, named
// "<sequence>-L<level>-<win|lose>-c<coins>-s<segments>.rpl". After each save the folder keeps the
// last kKeepLast replays and, for every level, its best one (a win over a loss, then the most
// coins, then the most segments, then the latest); the rest are removed. Only files of that
// name are ever touched: anything else in the folder, links included, is left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ReplayFile;

class ReplayFolder {
 public:
  static constexpr size_t kKeepLast = 20;
  struct Entry {
    std::filesystem::path file;
    long sequence = 0;
    int level = 0;  // 0-based
    bool won = false;
    int coins = 0, segments = 0;
  };

  explicit ReplayFolder(const std::filesystem::path& saveDir) : dir_(saveDir / "replays") {}
  // Saves a finished level's replay and prunes the folder; the file written, or nothing with
  // `why` set.
  std::optional<std::filesystem::path> Save(const ReplayFile& replay, int level, bool won, int coins, int segments,
                                            std::string& why) const;
  // The replays in the folder, oldest first.
  std::vector<Entry> List() const;
  void Prune() const;
  const std::filesystem::path& dir() const { return dir_; }

  // The entry a file name describes, or nothing for a name of another form.
  static std::optional<Entry> Parse(const std::filesystem::path& file);

 private:
  std::filesystem::path dir_;
};
