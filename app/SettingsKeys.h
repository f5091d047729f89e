// The settings-store keys a player may set from the command line (--set KEY=VALUE), with the type
// the game keeps each in: the player profile, the sound and vibration switches, the desktop
// settings, and the per-scene records (a scene name followed by "_completed" or "_maxScore").
#pragma once

#include <optional>
#include <string>
#include <vector>

class SettingsKeys {
 public:
  enum class Type { Int, Float };
  struct Key {
    const char* name;
    Type type;
    const char* meaning;
  };
  static const std::vector<Key>& All();
  // The type the key holds, or nothing for a key the game does not know.
  static std::optional<Type> TypeOf(const std::string& key);
  // Throws std::invalid_argument, naming the known keys, for an unknown key or a value the key
  // cannot hold.
  static void Check(const std::string& key, const std::string& value);
  // "  current_scene_index  int    zero-based level index ...", a line per key, for --help.
  static std::string Listing();
};
