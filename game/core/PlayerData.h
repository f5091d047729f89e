// The player's profile in the settings store. Every property reads the store on each access
// and writes it on each assignment; nothing is cached here.
#pragma once

class PlayerData {
 public:
  PlayerData() = delete;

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
};
