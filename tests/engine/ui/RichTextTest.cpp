// Rich-text parsing: colour tags become colours and vanish; anything malformed stays as text.
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using engine::Color;
using engine::RichChar;
using engine::RichText;

namespace {

// Feeds short strings to the rich-text functions and compares the results with values written by
// hand. The main table checks both what Parse leaves visible and how each remaining character is
// coloured; the later tests cover parsing with tags switched off, mixing a tag's colour with the
// text's own, and the UTF-8 conversion that turns bytes into the characters parsed.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
// The components are below the valid range, so the marker cannot be equal to a colour the table
// expects.
constexpr Color kNone{-1, -1, -1, -1};  // untagged: the text's own colour

TEST(RichTextTest, TagsBecomeColoursAndMalformedOnesStayText) {
  // The colours string has one letter per shown character, so its length is also the expected
  // count. Closing a nested tag returns to the outer colour: "abcd" gives r, g, r, then untagged.
  // A rejected tag counts in full: "<colour=red>a" stays 13 characters.
  struct Case {
    const char* name;
    const char* source;
    const char* shown;
    // Colour of each shown character ('r' red, 'g' green, 'h' half-transparent green, '.' untagged).
    const char* colours;
  } cases[] = {
      {"plain", "LEVEL 1", "LEVEL 1", "......."},
      {"hex colour", "<color=#FF0000>AB</color>C", "ABC", "rr."},
      {"named colour", "x<color=red>y</color>", "xy", ".r"},
      {"upper-case name and tag", "<COLOR=RED>y</COLOR>", "y", "r"},
      {"quoted value", "<color=\"lime\">y</color>", "y", "g"},
      {"hex with alpha", "<color=#00FF0080>y</color>", "y", "h"},
      {"nested", "<color=red>a<color=#00ff00>b</color>c</color>d", "abcd", "rgr."},
      {"unclosed runs to the end", "<color=red>ab", "ab", "rr"},
      {"unknown tag", "<colour=red>a", "<colour=red>a", "............."},
      {"bad hex", "<color=#GG0000>a</color>", "<color=#GG0000>a</color>", "........................"},
      {"unknown name", "<color=blurple>a", "<color=blurple>a", "................"},
      {"stray close", "a</color>", "a</color>", "........."},
      {"no closing bracket", "a <color=red b", "a <color=red b", ".............."},
      {"less-than sign", "1 < 2", "1 < 2", "....."},
      {"bold and italic dropped", "<b>A</b><i>B</i>", "AB", ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RichChar> chars = RichText::Parse(c.source);
    std::u32string shown;
    for (auto& ch : chars) shown.push_back(ch.codepoint);
    EXPECT_EQ(RichText::EncodeUtf8(shown), c.shown);
    // This has to stop the test on a mismatch, because the loop below uses the same index for the
    // parsed characters and for the colours string.
    ASSERT_EQ(chars.size(), std::char_traits<char>::length(c.colours));
    for (size_t i = 0; i < chars.size(); ++i) {
      SCOPED_TRACE("char " + std::to_string(i));
      Color want = kNone;
      switch (c.colours[i]) {
        case 'r': want = kRed; break;
        case 'g': want = kGreen; break;
        // The alpha byte 80 is hexadecimal, so it is 128 of 255, about 0.502.
        case 'h': want = Color(0, 1, 0, 128 / 255.0f); break;
      }
      if (want == kNone) {
        EXPECT_FALSE(chars[i].tagged);
      } else {
        ASSERT_TRUE(chars[i].tagged);
        EXPECT_NEAR(chars[i].color.r, want.r, 1e-3);
        EXPECT_NEAR(chars[i].color.g, want.g, 1e-3);
        EXPECT_NEAR(chars[i].color.b, want.b, 1e-3);
        EXPECT_NEAR(chars[i].color.a, want.a, 1e-3);
      }
    }
  }
}

TEST(RichTextTest, RichTextOffShowsTagsAsWritten) {
  auto chars = RichText::Parse("<color=red>a</color>", false);
  // 11 characters of opening tag, the letter and 8 of closing tag make 20, so index 11 below is
  // the letter itself.
  EXPECT_EQ(chars.size(), 20u);
  EXPECT_FALSE(chars[11].tagged);
}

TEST(RichTextTest, TaggedColourKeepsTheTextsFade) {
  RichChar tagged{U'a', kRed, true}, plain{U'b', {}, false};
  Color base(0.2f, 0.3f, 0.4f, 0.5f);
  // Red, green and blue come from the tag, while the opacity follows the base colour's 0.5; an
  // untagged character takes the base colour whole.
  EXPECT_EQ(tagged.Resolve(base), Color(1, 0, 0, 0.5f));
  EXPECT_EQ(plain.Resolve(base), base);
}

TEST(RichTextTest, Utf8DecodesCyrillicAndReplacesBrokenBytes) {
  EXPECT_EQ(RichText::DecodeUtf8("Привет"), U"Привет");
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the \xFF escape.
  EXPECT_EQ(RichText::DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
  EXPECT_EQ(RichText::DecodeUtf8("\xD0"), U"\uFFFD");            // cut short
  EXPECT_EQ(RichText::DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong '/'
  EXPECT_EQ(RichText::EncodeUtf8(RichText::DecodeUtf8("уровень 1 ✓")), "уровень 1 ✓");
  EXPECT_EQ(RichText::StripTags("<color=#ff0000>Привет</color>"), "Привет");
}

}  // namespace
