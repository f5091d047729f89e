/*
 * Checks the mapping between key names and key codes in both directions: a table of accepted and
 * refused spellings, then a round trip over the whole enum.
 */
#include <gtest/gtest.h>

#include "engine/input/KeyCode.h"

using engine::KeyCode;

namespace {

TEST(KeyCodeTest, NamesFromTimelinesAndDebugBindings) {
  // Covers upper and lower case, short and spaced forms and several names for one key. Rows with
  // nullopt must be refused, among them the empty name and "None".
  struct Case {
    const char* name;
    std::optional<KeyCode> key;
  } cases[] = {
      {"W", KeyCode::W},           {"w", KeyCode::W},
      {"a", KeyCode::A},           {"Z", KeyCode::Z},
      {"LeftArrow", KeyCode::LeftArrow}, {"left", KeyCode::LeftArrow},
      {"right", KeyCode::RightArrow}, {"left shift", KeyCode::LeftShift},
      {"Left Shift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
      {"1", KeyCode::Alpha1},      {"Alpha0", KeyCode::Alpha0},
      {"space", KeyCode::Space},   {"Return", KeyCode::Return},
      {"enter", KeyCode::Return},  {"Esc", KeyCode::Escape},
      {"F11", KeyCode::F11},       {"", std::nullopt},
      {"F12", std::nullopt},       {"ww", std::nullopt},
      {"None", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::KeyCodeFromName(c.name), c.key);
  }
}

TEST(KeyCodeTest, EveryKeyRoundTripsThroughItsName) {
  // Runs from 1 up to but not including Count, so a key added before Count without a name that
  // parses back fails here.
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
    auto key = static_cast<KeyCode>(i);
    std::string name = engine::KeyCodeName(key);
    SCOPED_TRACE(name);
    EXPECT_EQ(engine::KeyCodeFromName(name), key);
  }
  EXPECT_EQ(engine::KeyCodeName(KeyCode::Count), "None");
}

}  // namespace
