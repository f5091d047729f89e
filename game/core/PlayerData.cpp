#include "game/core/PlayerData.h"

#include "engine/platform/SettingsStore.h"
#include "game/core/EventsController.h"

#include <algorithm>
#include <limits>

namespace {
engine::SettingsStore& Store() { return engine::SettingsStore::Current(); }

int PlusOne(int v) { return v < std::numeric_limits<int>::max() ? v + 1 : v; }
}  // namespace

// As stored; only the wrap below sees an index out of range.
static int StoredSceneIndex() { return Store().GetInt("current_scene_index", 0); }

// A level index outside [0, largest int - 1] only comes from a damaged store; the clamp keeps
// the shown level number (index + 1) an int.
int PlayerData::curSceneIndex() { return std::clamp(StoredSceneIndex(), 0, std::numeric_limits<int>::max() - 1); }
void PlayerData::setCurSceneIndex(int v) { Store().SetInt("current_scene_index", v); }
// A count below zero only comes from a damaged store.
int PlayerData::gamesPlayed() { return std::max(0, Store().GetInt("games_played", 0)); }
void PlayerData::setGamesPlayed(int v) { Store().SetInt("games_played", v); }
float PlayerData::playerMoney() { return Store().GetFloat("playerMoney", 0); }
void PlayerData::setPlayerMoney(float v) { Store().SetFloat("playerMoney", v); }
float PlayerData::attackSpeed() { return Store().GetFloat("finishMultiply", 1); }
void PlayerData::setAttackSpeed(float v) { Store().SetFloat("finishMultiply", v); }
float PlayerData::shurikenSpeed() { return Store().GetFloat("throwForce", 1); }
void PlayerData::setShurikenSpeed(float v) { Store().SetFloat("throwForce", v); }
bool PlayerData::vibration() { return Store().GetInt("Vibration", 1) > 0; }
void PlayerData::setVibration(bool v) { Store().SetInt("Vibration", v ? 1 : 0); }
int PlayerData::gamesComplete() { return Store().GetInt("player_games_complete", 1); }
void PlayerData::setGamesComplete(int v) { Store().SetInt("player_games_complete", v); }

void PlayerData::AddCoins(float value) {
  HUB_RAISE(OnMoneyChangeValue, value);
  setPlayerMoney(playerMoney() + value);
}

int PlayerData::curSceneIndexIn(int locationCount) {
  int index = StoredSceneIndex();
  if (locationCount <= 0 || (index >= 0 && index < locationCount)) return index;
  index = std::max(0, locationCount / 2 - 1);
  setCurSceneIndex(index);
  return index;
}

void PlayerData::AdvanceSceneIndex() { setCurSceneIndex(PlusOne(curSceneIndex())); }

void PlayerData::CountGamePlayed() { setGamesPlayed(PlusOne(gamesPlayed())); }
