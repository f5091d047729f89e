// The player's snake skins in the settings store: which are owned and which one is worn, and the
// rules of getting one. Keys: "snake_skin" (string, the worn skin's id) and "skin_owned_" + id
// (int, 1 once bought or earned); the player profile's keys are left as they are, apart from
// the coins a purchase takes through PlayerData. Every write commits before it returns, as every
// store write does, so a purchase is on disk the moment the call ends. Like PlayerData it keeps
// no state of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

class SnakeSkin;

class SkinStore {
 public:
  SkinStore() = delete;

  enum class EResult {
    Bought,          // coins taken, skin owned and worn
    Selected,        // already owned: now worn
    NotEnoughCoins,  // nothing changed
    NotEarnedYet,    // an earned skin before its location is won: nothing changed
    NoSkin,          // null skin: nothing changed
  };

  static constexpr const char* kSelectedKey = "snake_skin";
  static constexpr const char* kOwnedPrefix = "skin_owned_";

  static bool IsOwned(const SnakeSkin& skin);
  // The worn skin: the stored one if it exists and is owned, else the first free skin; null
  // when the resource folder has no skin at all.
  static std::shared_ptr<SnakeSkin> Selected();
  static std::string SelectedId();
  // What a tap on the skin's shop entry does.
  static EResult BuyOrSelect(const std::shared_ptr<SnakeSkin>& skin);
  // Marks owned every earned skin whose location lies behind the player (the saved level index
  // counts the locations won). Returns the ones newly earned.
  static std::vector<std::shared_ptr<SnakeSkin>> AwardEarned();

  static const char* ResultName(EResult r);
};
