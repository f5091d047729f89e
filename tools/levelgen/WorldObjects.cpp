/*
 * Turns the placed objects of a location into the JSON text of its template group and into a short
 * count for people to read. WorldObjectsText makes one pass in list order, numbering each kind
 * from 1 and formatting coordinates through Num. Summary counts the same list by kind.
 */
#include "tools/levelgen/WorldObjects.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace levelgen {

std::string Num(float v) {
  float r = std::round(v * 1000.0f) / 1000.0f;
  // Minus zero compares equal to 0, so this drops its sign: -0.0004 rounds to -0 and prints as
  // "0".
  if (r == 0) r = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", r);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string WorldObjectsText(const std::vector<Placed>& placed) {
  std::map<Thing, int> numbers;
  int coloured = 0;  // people of both kinds take the colours in one turn
  std::string s = "    {\"name\": \"World objects\", \"children\": [\n";
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    const Kind& k = KindOf(p.thing);
    int n = ++numbers[p.thing];
    std::string name = std::string(k.name) + " " + std::to_string(n);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Only files with a %s slot use up a colour; the others pass 0 and leave the turn alone.
    const std::string file = TemplateFile(p.thing, std::string(k.file).find("%s") != std::string::npos ? coloured++ : 0);
    s += "      {\"template\": \"" + file + "\", \"name\": \"" + name +
         "\", \"transform\": {\"position\": [" + Num(p.position.x) + ", " + Num(p.position.y) + ", " +
         Num(p.position.z) + "], \"rotation\": [0, " + Num(p.yaw + k.turn) + ", 0]}";
    // Each copy of a prop breaks its own way.
    if (k.fractureObject)
      s += ",\n       \"overrides\": [{\"path\": \"" + std::string(k.fractureObject) +
           "\", \"component\": \"MeshFracture\", \"fields\": {\"seed\": " + std::to_string(100 + 7 * i) + "}}]";
    s += i + 1 < placed.size() ? "},\n" : "}\n";
  }
  return s + "    ]}";
}

std::string Summary(const std::vector<Placed>& placed) {
  std::map<Thing, int> counts;
  for (const Placed& p : placed) ++counts[p.thing];
  std::string s;
  // The map sorts by Thing, so placement order doesn't change the text.
  for (auto [thing, n] : counts) {
    if (!s.empty()) s += ", ";
    s += std::to_string(n) + " " + (n == 1 ? KindOf(thing).name : KindOf(thing).plural);
  }
  return s.empty() ? "nothing" : s;
}

}  // namespace levelgen
