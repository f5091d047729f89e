/*
 * Keeps a bounded set of replay files, with the file names as its only index: FileName writes an
 * entry's figures into a name and Parse reads them back. Both save calls fill an Entry and go
 * through Write, which numbers it after the highest sequence List finds, has ReplayFile write it,
 * then calls Prune. No state is held between calls except the folder path, so each call reads the
 * directory afresh.
 */
#include "app/ReplayFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "app/ReplayFile.h"

namespace fs = std::filesystem;

namespace {
constexpr int kMaxMillis = 99'999'999;  // over a day: what the name's eight digits hold

// The widths are minimums, so larger figures lengthen the name. Level 3 won with 70 coins and 7
// segments as sequence 12 gives "000012-L003-win-c000070-s007.rpl". A challenge above 0 selects
// the other form.
std::string FileName(const ReplayFolder::Entry& e) {
  char name[96];
  const char* result = e.won ? "win" : "lose";
  if (e.challenge > 0)
    std::snprintf(name, sizeof name, "%06ld-C%d-%s-s%03d-t%08d.rpl", e.sequence, e.challenge, result,
                  std::max(0, e.segments), std::clamp(e.millis, 0, kMaxMillis));
  else
    std::snprintf(name, sizeof name, "%06ld-L%03d-%s-c%06d-s%03d.rpl", e.sequence, std::max(0, e.level), result,
                  std::max(0, e.coins), std::max(0, e.segments));
  return name;
}
}  // namespace

// Tries the level form, then the challenge form. %n is not counted in the 5 and stays 0 if ".rpl"
// fails to match, so comparing `used` with the length rejects a wrong ending or trailing text. The
// name is finally rebuilt and compared: "12-L3-win-c70-s7.rpl" scans well but lacks the padding,
// so it is refused.
std::optional<ReplayFolder::Entry> ReplayFolder::Parse(const fs::path& file) {
  const std::string name = file.filename().string();
  Entry e;
  e.file = file;
  char result[8] = {};
  int used = 0;
  if (name.size() > 64) return std::nullopt;
  const bool level = std::sscanf(name.c_str(), "%9ld-L%6d-%4[a-z]-c%9d-s%6d.rpl%n", &e.sequence, &e.level, result,
                                 &e.coins, &e.segments, &used) == 5 &&
                     used == static_cast<int>(name.size());
  if (!level) {
    // The failed level scan may already have filled some fields, so the second starts from a clean
    // entry.
    e = Entry{};
    e.file = file;
    used = 0;
    if (std::sscanf(name.c_str(), "%9ld-C%10d-%4[a-z]-s%6d-t%8d.rpl%n", &e.sequence, &e.challenge, result, &e.segments,
                    &e.millis, &used) != 5 ||
        used != static_cast<int>(name.size()) || e.challenge <= 0 || e.millis < 0)
      return std::nullopt;
  }
  if (e.sequence < 0 || e.level < 0 || e.coins < 0 || e.segments < 0) return std::nullopt;
  const std::string r = result;
  if (r != "win" && r != "lose") return std::nullopt;
  e.won = r == "win";
  // Only the names this folder writes: another spelling of the same figures is not ours.
  if (FileName(e) != name) return std::nullopt;
  return e;
}

std::vector<ReplayFolder::Entry> ReplayFolder::List() const {
  std::vector<Entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    // symlink_status: a link named like a replay is not ours to remove.
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    if (auto e = Parse(it->path())) out.push_back(*e);
  }
  // Directory order is unspecified; Prune and Write both rely on the highest sequence being last.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  return out;
}

void ReplayFolder::Prune() const {
  std::vector<Entry> all = List();
  std::set<long> keep;
  // With 25 entries this keeps indexes 5 to 24. The size test comes first because the unsigned
  // subtraction would wrap for fewer than 20.
  for (size_t i = all.size() > kKeepLast ? all.size() - kKeepLast : 0; i < all.size(); ++i) keep.insert(all[i].sequence);
  // One best per level and one per challenge seed: (0, level) or (1, seed).
  std::map<std::pair<int, int>, const Entry*> best;
  auto better = [](const Entry& a, const Entry& b) {
    if (a.won != b.won) return a.won;
    if (a.challenge > 0) {
      if (a.segments != b.segments) return a.segments > b.segments;
      // Reached only when result and segments are equal: a win in 61500 ms beats one in 64000, and
      // for losses the longer one is better.
      if (a.millis != b.millis) return a.won ? a.millis < b.millis : a.millis > b.millis;
    } else {
      if (a.coins != b.coins) return a.coins > b.coins;
      if (a.segments != b.segments) return a.segments > b.segments;
    }
    return a.sequence > b.sequence;
  };
  for (const Entry& e : all) {
    // The leading 0 or 1 keeps level 3 and challenge seed 3 from competing for one place.
    const std::pair<int, int> key = e.challenge > 0 ? std::pair{1, e.challenge} : std::pair{0, e.level};
    // `best` points into `all`, which must not change until the removals are done.
    if (auto it = best.find(key); it == best.end() || better(e, *it->second)) best[key] = &e;
  }
  for (const auto& [key, e] : best) keep.insert(e->sequence);
  std::error_code ec;
  for (const Entry& e : all)
    if (!keep.count(e.sequence)) fs::remove(e.file, ec);
}

std::optional<fs::path> ReplayFolder::Save(const ReplayFile& replay, int level, bool won, int coins, int segments,
                                           std::string& why) const {
  Entry what;
  what.level = level, what.won = won, what.coins = coins, what.segments = segments;
  return Write(replay, what, why);
}

std::optional<fs::path> ReplayFolder::SaveChallenge(const ReplayFile& replay, int seed, bool won, int segments,
                                                    float seconds, std::string& why) const {
  // Seed 0 marks a level's entry, so it would otherwise be filed under a level name.
  if (seed <= 0) {
    why = "challenge seed " + std::to_string(seed) + " is not a positive number";
    return std::nullopt;
  }
  Entry what;
  what.challenge = seed, what.won = won, what.segments = segments;
  // Rounds to whole milliseconds, 61.5 s giving 61500, and holds the result to eight digits. NaN
  // and infinity become 0 because lround has no defined result for them.
  what.millis = std::isfinite(seconds) ? static_cast<int>(std::clamp(std::lround(seconds * 1000.0f), 0L,
                                                                     static_cast<long>(kMaxMillis)))
                                       : 0;
  return Write(replay, what, why);
}

std::optional<fs::path> ReplayFolder::Write(const ReplayFile& replay, Entry what, std::string& why) const {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // This test decides, not the error from create_directories.
  if (!fs::is_directory(dir_, ec)) {
    why = "cannot make the folder " + dir_.string();
    return std::nullopt;
  }
  std::vector<Entry> all = List();
  what.sequence = all.empty() ? 1 : all.back().sequence + 1;
  fs::path file = dir_ / FileName(what);
  // A failed save returns before Prune, so no older replay is removed for it.
  if (!replay.Save(file.string(), why)) return std::nullopt;
  Prune();
  return file;
}
