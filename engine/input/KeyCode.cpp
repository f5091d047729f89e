/*
 * Turns key names into KeyCode values and back through one table, built on the first call and
 * read-only from then on. Stored and requested spellings both pass through Normalise, so the two
 * sides must keep to the same rule.
 */
#include "engine/input/KeyCode.h"

#include <cctype>
#include <unordered_map>

namespace engine {

namespace {

// Drops spaces, underscores and hyphens and lowers the rest: "Left-Shift" and "left_shift" both
// become "leftshift".
std::string Normalise(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

struct Tables {
  std::unordered_map<std::string, KeyCode> byName;
  std::string names[static_cast<int>(KeyCode::Count)];

  void Add(KeyCode k, const std::string& canonical, std::initializer_list<const char*> aliases = {}) {
    names[static_cast<int>(k)] = canonical;
    byName[Normalise(canonical)] = k;
    for (const char* a : aliases) byName[Normalise(a)] = k;
  }

  Tables() {
    // Counts on A to Z, and the digits below, being consecutive enumerators.
    for (int i = 0; i < 26; ++i)
      Add(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), std::string(1, static_cast<char>('A' + i)));
    for (int i = 0; i < 10; ++i) {
      auto k = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
      std::string digit(1, static_cast<char>('0' + i));
      Add(k, "Alpha" + digit);
      // Bare "1" finds Alpha1 too, while the canonical name stays "Alpha1".
      byName[digit] = k;
    }
    Add(KeyCode::LeftArrow, "LeftArrow", {"left"});
    Add(KeyCode::RightArrow, "RightArrow", {"right"});
    Add(KeyCode::UpArrow, "UpArrow", {"up"});
    Add(KeyCode::DownArrow, "DownArrow", {"down"});
    Add(KeyCode::LeftShift, "LeftShift", {"shift"});
    Add(KeyCode::RightShift, "RightShift");
    Add(KeyCode::Space, "Space");
    Add(KeyCode::Return, "Return", {"enter"});
    Add(KeyCode::Escape, "Escape", {"esc"});
    Add(KeyCode::F11, "F11");
    // Set without Add, so looking up "none" still yields nothing.
    names[0] = "None";
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  const Tables& t = GetTables();
  auto it = t.byName.find(Normalise(name));
  if (it == t.byName.end()) return std::nullopt;
  return it->second;
}

std::string KeyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  // Keeps a cast value outside the enum from indexing past names.
  if (i <= 0 || i >= static_cast<int>(KeyCode::Count)) return "None";
  return GetTables().names[i];
}

}  // namespace engine
