/*
 * Converts marked-up UTF-8 text into code points that carry their colour. Parse decodes the whole
 * string first, then walks it, letting ReadTag recognise tags and keeping open colours on a stack
 * whose top applies to each character. ReadTag sends colour values back through EncodeUtf8 to
 * ParseColor, which accepts hex forms and the names in the table. Text that is not an understood
 * tag stays visible, and malformed UTF-8 turns into replacement characters instead of stopping the
 * parse.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <optional>

namespace engine {

namespace {

// Value of a hex digit in either case, or -1, which ParseColor takes as a reason to reject the
// whole colour.
int Hex(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

struct NamedColor {
  const char* name;
  unsigned rgb;
};
// Names must be lower case, because ParseColor lowers its input before comparing.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},     {"blue", 0x0000ff},   {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},      {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080},    {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},     {"yellow", 0xffff00},
};

enum class TagKind { ColorOpen, ColorClose, Style };
struct Tag {
  TagKind kind;
  Color color;
  size_t length;  // code points, brackets included
};

// A tag starting at text[i] == '<', or nothing when it is not one we understand.
std::optional<Tag> ReadTag(const std::u32string& text, size_t i) {
  // Takes the nearest closing bracket. For "<<b>" the first try sees the body "<b" and fails, so
  // Parse shows one bracket and then finds the real tag at the next position.
  size_t close = text.find(U'>', i + 1);
  if (close == std::u32string::npos) return std::nullopt;
  std::u32string body = text.substr(i + 1, close - i - 1);
  size_t len = close - i + 1;
  auto lower = [](std::u32string s) {
    for (auto& c : s)
      if (c < 128) c = static_cast<char32_t>(std::tolower(static_cast<int>(c)));
    return s;
  };
  std::u32string l = lower(body);
  if (l == U"/color") return Tag{TagKind::ColorClose, {}, len};
  // Bold and italic tags are recognised only so that Parse drops them from the text; they do not
  // alter the characters.
  if (l == U"b" || l == U"/b" || l == U"i" || l == U"/i") return Tag{TagKind::Style, {}, len};
  if (l.rfind(U"color=", 0) == 0) {
    std::u32string v = body.substr(6);
    // Quotes are removed only as a matching pair; a lone quote stays in the value and makes the
    // colour fail.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    Color c;
    if (RichText::ParseColor(RichText::EncodeUtf8(v), c)) return Tag{TagKind::ColorOpen, c, len};
  }
  return std::nullopt;
}

}  // namespace

// Reads #rgb, #rgba, #rrggbb, #rrggbbaa or a colour name in any case. On failure it returns false
// and leaves out as it was.
bool RichText::ParseColor(std::string_view v, Color& out) {
  if (!v.empty() && v[0] == '#') {
    std::string_view h = v.substr(1);
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    int digits[8];
    for (size_t i = 0; i < h.size(); ++i)
      if ((digits[i] = Hex(static_cast<unsigned char>(h[i]))) < 0) return false;
    // Alpha keeps this 1 when the text gives only three channels.
    float ch[4] = {1, 1, 1, 1};
    bool shortForm = h.size() <= 4;
    size_t n = shortForm ? h.size() : h.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      // A single digit stands for itself doubled, and 17 times the digit equals that. #f80 gives
      // 255, 136 and 0, while #ff8000 gives 255, 128 and 0.
      int byte = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
      ch[i] = static_cast<float>(byte) / 255.0f;
    }
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
  }
  std::string name;
  for (char c : v) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const auto& n : kNames) {
    if (name == n.name) {
      out = Color(((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1);
      return true;
    }
  }
  return false;
}

std::vector<RichChar> RichText::Parse(std::string_view utf8, bool richText) {
  std::u32string text = DecodeUtf8(utf8);
  std::vector<RichChar> out;
  out.reserve(text.size());
  // Colours of the tags still open, innermost last. In
  // "<color=red>a<color=blue>b</color>c</color>", a is red, b is blue and c is red again. A colour
  // that is not closed runs to the end of the text.
  std::vector<Color> stack;
  for (size_t i = 0; i < text.size();) {
    if (richText && text[i] == U'<') {
      if (auto tag = ReadTag(text, i)) {
        bool consumed = true;
        if (tag->kind == TagKind::ColorOpen) stack.push_back(tag->color);
        else if (tag->kind == TagKind::ColorClose) {
          if (stack.empty()) consumed = false;  // a stray close is shown
          else stack.pop_back();
        }
        if (consumed) {
          i += tag->length;
          continue;
        }
      }
    }
    RichChar rc;
    rc.codepoint = text[i];
    // Without an open tag the character keeps RichChar's defaults, so tagged tells a colour set by
    // markup from none.
    if (!stack.empty()) {
      rc.color = stack.back();
      rc.tagged = true;
    }
    out.push_back(rc);
    ++i;
  }
  return out;
}

std::string RichText::StripTags(std::string_view utf8) {
  std::u32string s;
  for (const RichChar& c : Parse(utf8)) s.push_back(c.codepoint);
  return EncodeUtf8(s);
}

std::u32string RichText::DecodeUtf8(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra;
    char32_t cp, least;
    // The lead byte gives the number of continuation bytes, the first bits of the value, and the
    // least value that needs this length. E2 82 AC starts with 2, then becomes 0x82 and finally
    // 0x20AC, the euro sign.
    if ((c >> 5) == 0x6) extra = 1, cp = c & 0x1f, least = 0x80;
    else if ((c >> 4) == 0xe) extra = 2, cp = c & 0x0f, least = 0x800;
    else if ((c >> 3) == 0x1e) extra = 3, cp = c & 0x07, least = 0x10000;
    else {
      // A stray continuation byte, or one that cannot start a sequence.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the string, so a sequence cut off at the end is
    // rejected before it is read.
    bool ok = i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc >> 6) != 0x2) ok = false;
      else cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms and surrogates are as bad as broken sequences.
    if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips only the lead byte, so a valid character right after a broken sequence is not lost.
      // The overlong pair C0 80 therefore yields two replacement characters.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += 1 + static_cast<size_t>(extra);
  }
  return out;
}

// The reverse of DecodeUtf8: the value's size picks one to four bytes, six bits in each
// continuation byte, so 0x20AC becomes E2 82 AC. Values are not checked here, so callers should
// pass valid code points.
std::string RichText::EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }
  return out;
}

}  // namespace engine
