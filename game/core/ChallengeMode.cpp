/*
 * Keeps the seed of the current challenge and the best result per seed in the settings store.
 * Record reads the old best through Best and writes only an improvement.
 */
#include "game/core/ChallengeMode.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/platform/SettingsStore.h"

std::optional<int> ChallengeMode::seed_;

void ChallengeMode::Begin(int seed) {
  if (seed <= 0) throw std::invalid_argument("a challenge seed is a positive number, not " + std::to_string(seed));
  seed_ = seed;
}

int ChallengeMode::TodaySeed() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Packs the local date into decimal digits: year 2030, month 3, day 7 gives 20300000 + 300 + 7 =
  // 20300307. The seed changes at local midnight.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<ChallengeMode::Result> ChallengeMode::Best(int seed) {
  if (!engine::SettingsStore::HasCurrent()) return std::nullopt;
  engine::SettingsStore& store = engine::SettingsStore::Current();
  // Testing one key is enough because Record writes both in one transaction.
  if (!store.HasKey(SegmentsKey(seed))) return std::nullopt;
  return Result{store.GetInt(SegmentsKey(seed)), store.GetFloat(TimeKey(seed))};
}

bool ChallengeMode::Record(int seed, const Result& r) {
  if (!engine::SettingsStore::HasCurrent()) return false;
  // More segments win, and time only breaks ties: against 12 in 40.0 s, 13 in 60 s and 12 in 39.5
  // s are stored, an equal result is not.
  if (auto best = Best(seed))
    if (best->segments > r.segments || (best->segments == r.segments && best->seconds <= r.seconds)) return false;
  engine::SettingsStore& store = engine::SettingsStore::Current();
  // Both halves of the result reach the disk together.
  engine::SettingsStore::Transaction together(store);
  store.SetInt(SegmentsKey(seed), r.segments);
  store.SetFloat(TimeKey(seed), r.seconds);
  return true;
}

std::string ChallengeMode::Describe(const Result& r) {
  char line[64];
  std::snprintf(line, sizeof line, "%d IN %.1f S", r.segments, r.seconds);
  return line;
}
