// The lose screen's content: its title, and after a lost challenge the challenge's own title and
// its seed with the best that stands, so the retry knows what it plays for.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

class UILosePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> titleText;      // the level's title, or the challenge's
  engine::Ref<engine::Text> challengeText;  // "#seed  BEST 52 IN 80.0 S"; empty for a level

  // For the panel's OnCallShow.
  void PreUpdatePanel();

 private:
  std::optional<std::string> levelTitle_;  // as the panel's data has it
};
