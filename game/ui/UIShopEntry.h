// One skin in the shop: its picture (a preview of the skinned snake), its name and what a tap
// on it would do: the price of a skin for sale, the location that earns one, "OWNED" for one
// the player can put on, "SELECTED" with the mark for the one worn. The panel fills it.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

class PreviewImage;
class SnakeSkin;

class UIShopEntry : public engine::Behaviour {
 public:
  enum class EState { ForSale, TooDear, NotEarned, Owned, Selected };

  engine::Ref<engine::Image> background;
  engine::Ref<PreviewImage> preview;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> statusText;
  engine::Ref<engine::SceneObject> coinIcon;
  engine::Ref<engine::SceneObject> selectedMark;
  engine::Ref<engine::Button> button;
  engine::Color normalColor{1, 1, 1, 1};  // card
  engine::Color textColor{0.16f, 0.2f, 0.31f, 1};  // status line
  engine::Color selectedColor{1, 0.85f, 0.3f, 1};
  engine::Color warningColor{1, 0.35f, 0.3f, 1};

  std::shared_ptr<SnakeSkin> skin;
  EState state = EState::ForSale;

  // Before the entry's first frame: the preview then starts with this skin's picture.
  void SetSkin(std::shared_ptr<SnakeSkin> s);
  void Show(EState s);
  // A tap that found too few coins: the price line says so until the next Show.
  void ShowNotEnoughCoins();

  static const char* StateName(EState s);
};
