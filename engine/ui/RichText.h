// Text as the UI draws it: UTF-8 decoded to code points, colour tags applied and removed.
// Understood: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=#RGB>, <color=name> (the usual web colour
// names: red, green, blue, white, black, yellow, cyan, magenta, orange, grey, ...), optionally
// quoted, closed by </color> (nested tags stack; an unclosed tag runs to the end). <b>, <i> and
// their closing tags are removed (one face is drawn). Anything else that looks like a tag - an
// unknown name, a bad colour, a stray </color>, a '<' with no '>' - is drawn as it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct RichChar {
  char32_t codepoint = 0;
  Color color = Color::White();  // the tag's colour when tagged
  bool tagged = false;           // false: draws in the text's own colour

  // Colour on screen: a tag replaces the colour, the text's alpha still fades it.
  Color Resolve(const Color& base) const { return tagged ? Color(color.r, color.g, color.b, color.a * base.a) : base; }
};

class RichText {
 public:
  static std::vector<RichChar> Parse(std::string_view utf8, bool richText = true);
  // Invalid UTF-8 bytes become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view utf8);
  static std::string EncodeUtf8(const std::u32string& text);
  // "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name; false when it is none of these.
  static bool ParseColor(std::string_view value, Color& out);
  // The text with the understood tags removed.
  static std::string StripTags(std::string_view utf8);
};

}  // namespace engine
