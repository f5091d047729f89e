/*
 * Decides which skin the snake wears and how the player comes to own one. BuyOrSelect handles a
 * choice in the shop and AwardEarned hands out skins for locations won; both record ownership
 * under the key built by OwnedKey, which IsOwned reads back. Selected turns the stored id into a
 * skin the player may wear.
 */
#include "game/snake/SkinStore.h"

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/PlayerData.h"
#include "game/snake/SnakeSkin.h"

namespace {
engine::SettingsStore& Store() { return engine::SettingsStore::Current(); }
std::string OwnedKey(const SnakeSkin& skin) { return std::string(SkinStore::kOwnedPrefix) + skin.id(); }
}  // namespace

// A free skin counts as owned without a stored key; for the others a missing key reads as 0, not
// owned.
bool SkinStore::IsOwned(const SnakeSkin& skin) { return skin.isFree() || Store().GetInt(OwnedKey(skin), 0) == 1; }

// Returns the stored id unchecked; Selected does the checking.
std::string SkinStore::SelectedId() { return Store().GetString(kSelectedKey, ""); }

std::shared_ptr<SnakeSkin> SkinStore::Selected() {
  const std::string id = SelectedId();
  if (!id.empty()) {
    if (auto skin = SnakeSkin::Find(id); skin && IsOwned(*skin)) return skin;
  }
  // The fallback is not written back, so the stored id takes effect again if its skin becomes
  // available.
  for (auto& skin : SnakeSkin::All())
    if (skin->isFree()) return skin;
  return nullptr;
}

SkinStore::EResult SkinStore::BuyOrSelect(const std::shared_ptr<SnakeSkin>& skin) {
  if (!skin) return EResult::NoSkin;
  // Tested before the price, so a skin already owned is not charged for again.
  if (IsOwned(*skin)) {
    Store().SetString(kSelectedKey, skin->id());
    return EResult::Selected;
  }
  if (skin->isEarned()) return EResult::NotEarnedYet;
  // Having exactly the price is enough: 100 coins buy a skin that costs 100.
  if (PlayerData::playerMoney() < skin->price) return EResult::NotEnoughCoins;
  // The skin is marked owned before the coins go: a process killed between the two writes
  // leaves the player a skin for free rather than coins paid for nothing.
  if (!Store().SetInt(OwnedKey(*skin), 1)) {
    engine::Log::Error("Skin " + skin->id() + " not saved; no coins taken");
    return EResult::NoSkin;
  }
  PlayerData::AddCoins(-skin->price);
  // If the process ends before this write, the skin is already owned and the next tap selects it
  // without charge.
  Store().SetString(kSelectedKey, skin->id());
  engine::Log::Info("Skin bought: " + skin->id() + " for " + std::to_string(static_cast<int>(skin->price)));
  return EResult::Bought;
}

std::vector<std::shared_ptr<SnakeSkin>> SkinStore::AwardEarned() {
  std::vector<std::shared_ptr<SnakeSkin>> earned;
  const int won = PlayerData::curSceneIndex();
  for (auto& skin : SnakeSkin::All()) {
    // With 3 locations won, a skin with unlockAfterLocation 3 is awarded and one with 4 is not.
    // Owned skins are skipped, so a repeated call does not report them again.
    if (!skin->isEarned() || won < skin->unlockAfterLocation || IsOwned(*skin)) continue;
    Store().SetInt(OwnedKey(*skin), 1);
    earned.push_back(skin);
  }
  return earned;
}

const char* SkinStore::ResultName(EResult r) {
  switch (r) {
    case EResult::Bought: return "Bought";
    case EResult::Selected: return "Selected";
    case EResult::NotEnoughCoins: return "NotEnoughCoins";
    case EResult::NotEarnedYet: return "NotEarnedYet";
    case EResult::NoSkin: return "NoSkin";
  }
  return "?";
}
