// The sample scenes that ship beside the game: small scenes that show one part of it on its own
// (`serpent --scene NAME`), with no level, no screens and no progress saved by them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/data/JsonOut.h"

class SampleScene {
 public:
  // The known names, each also the scene file's (assets/scenes/NAME.scene.json).
  static const std::vector<std::string>& Names();
  static bool Known(const std::string& name);
  // "A, B" for a usage message.
  static std::string Listing();
  // What the run report says about the running sample scene: its name and what it has grown.
  static engine::JsonOut Summary(const std::string& name);
};
