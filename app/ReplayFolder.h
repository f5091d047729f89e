// The replays kept in the save folder (replays/): one file per finished level, named
// "<sequence>-L<level>-<win|lose>-c<coins>-s<segments>.rpl", or per finished challenge,
// "<sequence>-C<seed>-<win|lose>-s<segments>-t<milliseconds>.rpl". After each save the folder
// keeps the last kKeepLast replays and, for every level, its best one (a win over a loss, then
// the most coins, then the most segments, then the latest), and for every challenge seed its
// best as the challenge counts it (a win over a loss, then the most segments, then the fastest
// win or the longest loss, then the latest); the rest are removed. Only files of those names
// are ever touched: anything else in the folder, links included, is left alone.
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
    int level = 0;      // 0-based
    int challenge = 0;  // the seed of a challenge's replay (then `level` and `coins` are 0)
    bool won = false;
    int coins = 0, segments = 0;
    int millis = 0;  // a challenge's time from tap to play to its end
  };

  explicit ReplayFolder(const std::filesystem::path& saveDir) : dir_(saveDir / "replays") {}
  // Saves a finished level's replay and prunes the folder; the file written, or nothing with
  // `why` set.
  std::optional<std::filesystem::path> Save(const ReplayFile& replay, int level, bool won, int coins, int segments,
                                            std::string& why) const;
  // The same for a finished challenge of `seed`, `seconds` from tap to play to its end.
  std::optional<std::filesystem::path> SaveChallenge(const ReplayFile& replay, int seed, bool won, int segments,
                                                     float seconds, std::string& why) const;
  // The replays in the folder, oldest first.
  std::vector<Entry> List() const;
  void Prune() const;
  const std::filesystem::path& dir() const { return dir_; }

  // The entry a file name describes, or nothing for a name of another form.
  static std::optional<Entry> Parse(const std::filesystem::path& file);

 private:
  // Writes `replay` under the next sequence number and the name `what` describes, then prunes.
  std::optional<std::filesystem::path> Write(const ReplayFile& replay, Entry what, std::string& why) const;

  std::filesystem::path dir_;
};
