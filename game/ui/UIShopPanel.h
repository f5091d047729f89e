// The skin shop: reached from the tap-to-play screen and closed back to it; the game state is
// `Shop` while it is up. It lays out one entry per skin of the resource folder (made from
// `entryTemplate` under `entriesParent`, `columns` to a row), shows the player's coins, and
// answers a tap on an entry through SkinStore: buy, put on, or say why not.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/snake/SkinStore.h"

namespace engine {
class ObjectTemplate;
class RectTransform;
class Text;
}  // namespace engine

class UIPanel;
class UIShopEntry;

class UIShopPanel : public engine::Behaviour {
 public:
  std::shared_ptr<engine::ObjectTemplate> entryTemplate;
  engine::Ref<engine::RectTransform> entriesParent;
  int columns = 2;
  engine::Vector2 cellSize{490, 350};  // reference pixels per entry
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Text> messageText;
  float messageTime = 1.5f;  // real seconds a message stays
  engine::Ref<UIPanel> tapToPlay;
  static engine::Ref<UIShopPanel> get;

  std::vector<engine::Ref<UIShopEntry>> entries;

  // From the tap-to-play screen's shop control.
  void Open();
  // The back control: to the tap-to-play screen.
  void Close();
  // Coins, entries and their states from the store.
  void Refresh();
  // What a tap on entry `index` does; the result, for the screen and for tests.
  SkinStore::EResult Choose(int index);
  bool isOpen() const;

 protected:
  void Awake() override;

 private:
  void BuildEntries();
  // The snake on the track puts on the skin just chosen.
  void DressSnake();
  void ShowMessage(const std::string& text);
  engine::Routine IEClearMessage(float seconds);
  engine::RoutineHandle messageRoutine_;
};
