// Keys the game and its debug tools read. Names come from input timelines ("key W") and debug
// bindings ("a", "left shift"), so every key has a canonical name and a few accepted spellings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class KeyCode {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift,
  Space, Return, Escape, F11,
  Count
};

// Case, spaces and underscores do not matter: "W", "w", "LeftArrow", "left", "left shift",
// "Alpha1", "1", "Return", "enter", "Esc", "F11". Nothing for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// Canonical name ("W", "LeftArrow", "Alpha1"); "None" for anything else.
std::string KeyCodeName(KeyCode key);

}  // namespace engine
