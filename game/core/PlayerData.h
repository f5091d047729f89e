// The player's profile in the settings store. Every property reads the store on each access
// and writes it on each assignment; nothing is cached here.
#pragma once

class PlayerData {
 public:
  PlayerData() = delete;

  // Range-checked: a damaged store's value below 0 reads as 0, the largest int as one less.
  static int curSceneIndex();
  static void setCurSceneIndex(int v);
  static int gamesPlayed();
  static void setGamesPlayed(int v);
  static float playerMoney();
  static void setPlayerMoney(float v);
  static float attackSpeed();
  static void setAttackSpeed(float v);
  static float shurikenSpeed();
  static void setShurikenSpeed(float v);
  static bool vibration();
  static void setVibration(bool v);
  static int gamesComplete();
  static void setGamesComplete(int v);

  // Raises OnMoneyChangeValue(value) first (handlers see the old balance), then stores the sum.
  static void AddCoins(float value);

  // The saved level index brought into [0, locationCount): past either end (a player beyond the
  // last location, or a damaged store) it goes on from the middle of the list, count / 2 - 1
  // (0 for a single location), and that is saved back. Left as it is with no locations at all.
  static int curSceneIndexIn(int locationCount);
  // The saved level index + 1 and the games played + 1; a count already at the largest int
  // (a damaged store) stays there.
  static void AdvanceSceneIndex();
  static void CountGamePlayed();
};
