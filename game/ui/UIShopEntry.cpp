/*
 * Draws one shop card for a skin. SetSkin comes first and fills in the name and picture; Show then
 * sets the status line, coin, mark and background for a state, and without a skin it only stores
 * that state. ShowNotEnoughCoins writes over the status line until the next Show. A widget that is
 * not set is skipped.
 */
#include "game/ui/UIShopEntry.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/effects/PreviewImage.h"
#include "game/snake/SnakeSkin.h"
#include "game/ui/UINumberFormat.h"

void UIShopEntry::SetSkin(std::shared_ptr<SnakeSkin> s) {
  skin = std::move(s);
  // A null skin is stored, but the name and picture shown before stay.
  if (!skin) return;
  if (nameText) nameText->text = skin->skinName;
  if (preview) preview->displayObject = skin->preview;
}

void UIShopEntry::Show(EState s) {
  state = s;
  if (!skin) return;
  // Both states show the number and the coin; only the colour of the text tells them apart.
  const bool priced = s == EState::ForSale || s == EState::TooDear;
  if (statusText) {
    // There is no default case: a state added to EState needs its own here, or the card keeps its
    // previous text.
    switch (s) {
      case EState::ForSale:
      case EState::TooDear: statusText->text = UINumberFormat::General(skin->price); break;
      case EState::NotEarned:
        statusText->text = "WIN LOCATION " + std::to_string(skin->unlockAfterLocation);
        break;
      case EState::Owned: statusText->text = "OWNED"; break;
      case EState::Selected: statusText->text = "SELECTED"; break;
    }
    statusText->color = s == EState::TooDear ? warningColor : textColor;
  }
  if (coinIcon) coinIcon->SetActive(priced);
  if (selectedMark) selectedMark->SetActive(s == EState::Selected);
  if (background) background->color = s == EState::Selected ? selectedColor : normalColor;
}

// Leaves `state` as it was, so the card still counts as too dear. The coin goes because the line
// no longer holds a price.
void UIShopEntry::ShowNotEnoughCoins() {
  if (statusText) {
    statusText->text = "NOT ENOUGH COINS";
    statusText->color = warningColor;
  }
  if (coinIcon) coinIcon->SetActive(false);
}

const char* UIShopEntry::StateName(EState s) {
  switch (s) {
    case EState::ForSale: return "ForSale";
    case EState::TooDear: return "TooDear";
    case EState::NotEarned: return "NotEarned";
    case EState::Owned: return "Owned";
    case EState::Selected: return "Selected";
  }
  // Reached only by a value that is none of the enumerators, such as a number cast to EState.
  return "?";
}

SERPENT_REGISTER(UIShopEntry) {
  type.Field("background", &UIShopEntry::background);
  type.Field("preview", &UIShopEntry::preview);
  type.Field("nameText", &UIShopEntry::nameText);
  type.Field("statusText", &UIShopEntry::statusText);
  type.Field("coinIcon", &UIShopEntry::coinIcon);
  type.Field("selectedMark", &UIShopEntry::selectedMark);
  type.Field("button", &UIShopEntry::button);
  type.Field("normalColor", &UIShopEntry::normalColor);
  type.Field("textColor", &UIShopEntry::textColor);
  type.Field("selectedColor", &UIShopEntry::selectedColor);
  type.Field("warningColor", &UIShopEntry::warningColor);
}
