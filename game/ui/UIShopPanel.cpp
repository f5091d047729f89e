/*
 * Runs the skin shop on top of SkinStore and PlayerData. Open swaps the tap-to-play screen for
 * this panel and Close swaps them back. Refresh makes the cards when there are none yet, then
 * works out the state of each from the worn skin, ownership and coins. A tap on a card reaches
 * Choose, which asks SkinStore to buy or select, refreshes all the cards and then reports the
 * result, dressing the snake on the track if the skin was bought or selected.
 */
#include "game/ui/UIShopPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/CoreController.h"
#include "game/core/PlayerData.h"
#include "game/snake/S_Fragment.h"
#include "game/snake/SnakeBuilder.h"
#include "game/snake/SnakeSkin.h"
#include "game/ui/UINumberFormat.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIShopEntry.h"

engine::Ref<UIShopPanel> UIShopPanel::get;

void UIShopPanel::Awake() { get = this; }

bool UIShopPanel::isOpen() const { return gameObject()->activeInHierarchy(); }

void UIShopPanel::Open() {
  // Done before Refresh, so the cards are drawn with these awards already counted.
  SkinStore::AwardEarned();
  if (tapToPlay) tapToPlay->Hide();
  if (UIPanel* panel = GetComponent<UIPanel>()) panel->Show();
  else gameObject()->SetActive(true);
  CoreController::gameState = EGameState::Shop;
  if (messageText) messageText->text.clear();
  Refresh();
}

void UIShopPanel::Close() {
  if (UIPanel* panel = GetComponent<UIPanel>()) panel->Hide();
  else gameObject()->SetActive(false);
  // Only Shop is turned back into Menu; a state set by something else in the meantime is kept.
  if (CoreController::gameState == EGameState::Shop) CoreController::gameState = EGameState::Menu;
  if (tapToPlay) tapToPlay->Show();
}

void UIShopPanel::BuildEntries() {
  // The cards are made once and reused by later calls. If none were made, the next Refresh tries
  // again.
  if (!entries.empty() || !entryTemplate) return;
  engine::Transform* parent = entriesParent ? entriesParent->transform() : transform();
  const auto skins = SnakeSkin::All();
  // Zero or negative columns count as one, which keeps the divisions below from dividing by zero.
  const int cols = columns > 0 ? columns : 1;
  // Rounds up so that a part-filled last row counts: 5 skins in 2 columns give (5 + 1) / 2 = 3
  // rows.
  const int rows = (static_cast<int>(skins.size()) + cols - 1) / cols;
  for (size_t i = 0; i < skins.size(); ++i) {
    engine::SceneObject* o = engine::Instantiate(entryTemplate, parent);
    UIShopEntry* entry = o ? o->GetComponent<UIShopEntry>() : nullptr;
    if (!entry) {
      engine::Log::Error("Shop entry template " + entryTemplate->assetPath() + " has no UIShopEntry", this);
      // The cards share one template, so the rest would fail in the same way: the useless object
      // is removed and the build ends.
      if (o) engine::DestroyImmediate(o);
      return;
    }
    o->SetName("Entry_" + skins[i]->id());
    const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    // Centres the grid on the anchor. With 2 columns of 490 the x values are -245 and 245; with 3
    // rows of 350 the y values are 350, 0 and -350, the minus sign putting the first row on top.
    if (auto* rect = o->GetComponent<engine::RectTransform>())
      rect->anchoredPosition = engine::Vector2((static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * cellSize.x,
                                               -(static_cast<float>(row) - static_cast<float>(rows - 1) / 2) * cellSize.y);
    entry->SetSkin(skins[i]);
    if (entry->button) {
      engine::Ref<UIShopPanel> self = this;
      // The skin's index is also the card's place in `entries`, because each pass either adds one
      // card or ends the build. Skipping a skin here would make taps choose the wrong card.
      const int index = static_cast<int>(i);
      entry->button->onClickBindings.AddListener([self, index] {
        if (self) self->Choose(index);
      });
    }
    entries.push_back(entry);
  }
}

void UIShopPanel::Refresh() {
  BuildEntries();
  const float coins = PlayerData::playerMoney();
  if (coinsText) coinsText->text = UINumberFormat::General(coins);
  const std::shared_ptr<SnakeSkin> worn = SkinStore::Selected();
  for (auto& ref : entries) {
    UIShopEntry* e = ref.Get();
    if (!e || !e->skin) continue;
    const SnakeSkin& skin = *e->skin;
    UIShopEntry::EState s;
    // The first match wins, so the worn skin reads as selected even if it is owned as well, and
    // coins are compared only for a skin that is neither owned nor to be earned. Having exactly
    // the price is enough: 100 coins against a price of 100 gives ForSale.
    if (worn && worn->id() == skin.id()) s = UIShopEntry::EState::Selected;
    else if (SkinStore::IsOwned(skin)) s = UIShopEntry::EState::Owned;
    else if (skin.isEarned()) s = UIShopEntry::EState::NotEarned;
    else s = coins >= skin.price ? UIShopEntry::EState::ForSale : UIShopEntry::EState::TooDear;
    e->Show(s);
  }
}

SkinStore::EResult UIShopPanel::Choose(int index) {
  // A bad index or a card that no longer exists ends here, with no refresh and no message.
  if (index < 0 || index >= static_cast<int>(entries.size()) || !entries[static_cast<size_t>(index)])
    return SkinStore::EResult::NoSkin;
  UIShopEntry* entry = entries[static_cast<size_t>(index)].Get();
  const SkinStore::EResult r = SkinStore::BuyOrSelect(entry->skin);
  // Must come before the switch: it calls Show on the cards, which would write the price back over
  // "NOT ENOUGH COINS".
  Refresh();
  switch (r) {
    case SkinStore::EResult::NotEnoughCoins:
      entry->ShowNotEnoughCoins();
      ShowMessage("NOT ENOUGH COINS");
      break;
    case SkinStore::EResult::NotEarnedYet:
      ShowMessage("WIN LOCATION " + std::to_string(entry->skin->unlockAfterLocation) + " TO EARN IT");
      break;
    case SkinStore::EResult::Bought:
      DressSnake();
      ShowMessage(entry->skin->skinName + " IS YOURS!");
      break;
    case SkinStore::EResult::Selected:
      DressSnake();
      ShowMessage("");
      break;
    case SkinStore::EResult::NoSkin: ShowMessage(""); break;
  }
  return r;
}

// Does nothing when there is no SnakeBuilder, and passes over fragments that are gone.
void UIShopPanel::DressSnake() {
  SnakeBuilder* builder = SnakeBuilder::get.Get();
  if (!builder) return;
  for (auto& fragment : builder->snakeFragments)
    if (fragment) fragment->PutOnWornSkin();
}

void UIShopPanel::ShowMessage(const std::string& text) {
  if (!messageText) return;
  messageText->text = text;
  // Stops the previous message's timer. Otherwise, with 1.5 seconds each, a message shown 1 second
  // after another would be cleared after only half a second. An empty text clears the line at once
  // and needs no timer.
  StopRoutine(messageRoutine_);
  if (!text.empty()) messageRoutine_ = StartRoutine(IEClearMessage(messageTime));
}

engine::Routine UIShopPanel::IEClearMessage(float seconds) {
  co_await engine::WaitRealSeconds(seconds);
  // Tested again because the text may have gone during the wait.
  if (messageText) messageText->text.clear();
}

SERPENT_REGISTER(UIShopPanel) {
  type.Field("entryTemplate", &UIShopPanel::entryTemplate);
  type.Field("entriesParent", &UIShopPanel::entriesParent);
  type.Field("columns", &UIShopPanel::columns);
  type.Field("cellSize", &UIShopPanel::cellSize);
  type.Field("coinsText", &UIShopPanel::coinsText);
  type.Field("messageText", &UIShopPanel::messageText);
  type.Field("messageTime", &UIShopPanel::messageTime);
  type.Field("tapToPlay", &UIShopPanel::tapToPlay);
  type.Method("Open", &UIShopPanel::Open);
  type.Method("Close", &UIShopPanel::Close);
  type.Method("Refresh", &UIShopPanel::Refresh);
}
