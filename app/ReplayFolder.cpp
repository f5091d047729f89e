#include "app/ReplayFolder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "app/ReplayFile.h"

namespace fs = std::filesystem;

std::optional<ReplayFolder::Entry> ReplayFolder::Parse(const fs::path& file) {
  const std::string name = file.filename().string();
  Entry e;
  e.file = file;
  char result[8] = {};
  int used = 0;
  if (name.size() > 64 ||
      std::sscanf(name.c_str(), "%9ld-L%6d-%4[a-z]-c%9d-s%6d.rpl%n", &e.sequence, &e.level, result, &e.coins,
                  &e.segments, &used) != 5 ||
      used != static_cast<int>(name.size()) || e.sequence < 0 || e.level < 0 || e.coins < 0 || e.segments < 0)
    return std::nullopt;
  const std::string r = result;
  if (r != "win" && r != "lose") return std::nullopt;
  e.won = r == "win";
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
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  return out;
}

void ReplayFolder::Prune() const {
  std::vector<Entry> all = List();
  std::set<long> keep;
  for (size_t i = all.size() > kKeepLast ? all.size() - kKeepLast : 0; i < all.size(); ++i) keep.insert(all[i].sequence);
  std::map<int, const Entry*> best;
  auto better = [](const Entry& a, const Entry& b) {
    if (a.won != b.won) return a.won;
    if (a.coins != b.coins) return a.coins > b.coins;
    if (a.segments != b.segments) return a.segments > b.segments;
    return a.sequence > b.sequence;
  };
  for (const Entry& e : all)
    if (auto it = best.find(e.level); it == best.end() || better(e, *it->second)) best[e.level] = &e;
  for (const auto& [level, e] : best) keep.insert(e->sequence);
  std::error_code ec;
  for (const Entry& e : all)
    if (!keep.count(e.sequence)) fs::remove(e.file, ec);
}

std::optional<fs::path> ReplayFolder::Save(const ReplayFile& replay, int level, bool won, int coins, int segments,
                                           std::string& why) const {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (!fs::is_directory(dir_, ec)) {
    why = "cannot make the folder " + dir_.string();
    return std::nullopt;
  }
  std::vector<Entry> all = List();
  const long sequence = all.empty() ? 1 : all.back().sequence + 1;
  char name[96];
  std::snprintf(name, sizeof name, "%06ld-L%03d-%s-c%06d-s%03d.rpl", sequence, std::max(0, level), won ? "win" : "lose",
                std::max(0, coins), std::max(0, segments));
  fs::path file = dir_ / name;
  if (!replay.Save(file.string(), why)) return std::nullopt;
  Prune();
  return file;
}
