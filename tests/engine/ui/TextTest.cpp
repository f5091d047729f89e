// Text layout with the default font: glyph quads, their colours, lines and alignment, and what a
// missing font does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/render/Renderer2DQueue.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "tests/engine/ui/UIFixture.h"

using engine::Color;
using engine::Font;
using engine::GlyphQuad;
using engine::RichText;
using engine::TextAnchor;
using engine::TextGenerator;
using engine::TextLayout;
using engine::TextSettings;
using engine::Vector2;

namespace {

// Checks text at two levels. TextLayoutTest calls the generator directly through Lay and examines
// quads and line counts in the layout's own box, with y growing upwards. TextComponentTest puts a
// Text on a canvas and examines the vertices that reach the render queue, which adds the canvas
// scale, group opacity, best fit and the handling of fonts that cannot be loaded. Both need the
// default font, whose path is a static shared by the whole test program.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Load(Font::defaultPath);
    // A fatal failure in SetUp keeps the test body from running, so Lay can dereference the font
    // without a check.
    ASSERT_TRUE(font) << "fonts-dejavu-core is needed: " << Font::defaultPath;
  }
  TextLayout Lay(const char* text, Vector2 extents, TextAnchor align = TextAnchor::UpperLeft, bool wrap = true,
                 bool truncate = false) {
    TextSettings s;
    s.pixelSize = 40;
    s.extents = extents;
    s.alignment = align;
    s.wrap = wrap;
    s.truncate = truncate;
    return TextGenerator::Generate(*font, RichText::Parse(text), s);
  }
  std::shared_ptr<Font> font;
};

TEST_F(TextLayoutTest, OneQuadPerVisibleGlyphWithItsTagColour) {
  TextLayout l = Lay("A<color=red>B</color> C", {1000, 100});
  ASSERT_EQ(l.quads.size(), 3u);  // the space draws nothing
  EXPECT_FALSE(l.quads[0].source.tagged);
  EXPECT_TRUE(l.quads[1].source.tagged);
  EXPECT_EQ(l.quads[1].source.color, Color(1, 0, 0, 1));
  EXPECT_FALSE(l.quads[2].source.tagged);
  EXPECT_LT(l.quads[0].max.x, l.quads[1].max.x);
  EXPECT_LT(l.quads[1].max.x, l.quads[2].min.x);  // the space keeps them apart
  EXPECT_EQ(l.lineCount, 1);
  for (const GlyphQuad& q : l.quads) {
    EXPECT_GT(q.max.x - q.min.x, 10);  // capitals at 40 px are wider than this
    // Both texture spans must be positive: a glyph whose atlas cell is empty would still have a
    // place in the line but show nothing.
    EXPECT_GT(q.uvMax.x, q.uvMin.x);
    EXPECT_GT(q.uvMax.y, q.uvMin.y);
  }
}

TEST_F(TextLayoutTest, CyrillicHasRealGlyphs) {
  // Six quads alone would not tell real letters from a placeholder drawn six times, so the font is
  // asked as well.
  EXPECT_TRUE(font->HasGlyph(U'П'));
  TextLayout l = Lay("Привет", {1000, 100});
  EXPECT_EQ(l.quads.size(), 6u);
}

TEST_F(TextLayoutTest, WrapsAtSpacesBreaksLongWordsAndHonoursNewlines) {
  // At width 120 the three words take a line apiece. Eight letters M at two a line make 4 lines,
  // and the empty string still counts as one line.
  struct Case {
    const char* text;
    float width;
    bool wrap;
    int lines;
  } cases[] = {
      {"one two three", 1000, true, 1},
      {"one two three", 120, true, 3},
      {"one two three", 120, false, 1},
      {"MMMMMMMM", 100, true, 4},  // no space to break at: two letters a line
      {"one\ntwo", 1000, true, 2},
      {"", 100, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.width));
    TextLayout l = Lay(c.text, {c.width, 1000}, TextAnchor::UpperLeft, c.wrap);
    EXPECT_EQ(l.lineCount, c.lines);
    // Without wrapping a line may run past the width, so the right edge is checked only for
    // wrapped text, with 4 pixels to spare.
    if (c.wrap) {
      for (const GlyphQuad& q : l.quads) EXPECT_LE(q.max.x, c.width + 4);
    }
  }
  // Lines run downwards.
  TextLayout l = Lay("one\ntwo", {1000, 1000});
  // The lowest edge of the first line's first glyph lies above the top of the second line's last
  // glyph.
  EXPECT_GT(l.quads.front().min.y, l.quads.back().max.y);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  const Vector2 box(600, 300);
  struct Case {
    TextAnchor anchor;
    int col, row;  // 0 left/upper, 1 centre, 2 right/lower
  } cases[] = {{TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    TextLayout l = Lay("HIH", box, c.anchor);
    // The extremes start far out on the wrong side, so the first quad replaces them; the loop
    // leaves the bounding box of the drawn glyphs.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const GlyphQuad& q : l.quads) {
      minX = std::min(minX, q.min.x), maxX = std::max(maxX, q.max.x);
      minY = std::min(minY, q.min.y), maxY = std::max(maxY, q.max.y);
    }
    // These are the gaps between the glyphs and the four sides of the box. Centred text is judged
    // by comparing opposite gaps, so the glyph widths need not be known.
    float left = minX, right = box.x - maxX, top = box.y - maxY, bottom = minY;
    switch (c.col) {
      case 0: EXPECT_LT(left, 8); break;
      case 1: EXPECT_NEAR(left, right, 3); break;
      default: EXPECT_LT(right, 8);
    }
    // Capitals leave a little of the line's ascent and descent free.
    switch (c.row) {
      case 0: EXPECT_LT(top, 15); break;
      case 1: EXPECT_NEAR(top, bottom, 12); break;
      default: EXPECT_LT(bottom, 15);
    }
  }
}

TEST_F(TextLayoutTest, TruncationDropsLinesThatDoNotFit) {
  // The same text is laid out with and without truncation. Two lines take about 94 of the 100
  // pixels and a third would need about 141, so the full layout reports that it does not fit and
  // the cut one stops at two.
  TextLayout all = Lay("a\nb\nc\nd", {200, 100}, TextAnchor::UpperLeft, true, false);
  TextLayout cut = Lay("a\nb\nc\nd", {200, 100}, TextAnchor::UpperLeft, true, true);
  EXPECT_EQ(all.lineCount, 4);
  EXPECT_FALSE(all.fits);
  EXPECT_EQ(cut.lineCount, 2);  // 40 px text, about 47 px a line
  EXPECT_EQ(cut.quads.size(), 2u);
}

// Text drawn through a canvas.
class TextComponentTest : public uitest::UIFixture {
 protected:
  engine::Text* MakeText(const std::string& s, Vector2 size = {600, 200}) {
    auto* t = MakeRect("Label", {0, 0}, size)->gameObject()->AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = 60;
    return t;
  }
  // Gathers the vertices of the draw lists into one vector. They are copied before Clear, because
  // Collect hands out pointers to the lists, and clearing keeps one call's lists out of the next.
  std::vector<engine::Vertex2D> Vertices() {
    auto& q = runtime().Module<engine::Renderer2DQueue>();
    std::vector<engine::Vertex2D> out;
    for (const engine::DrawList2D* l : q.Collect()) out.insert(out.end(), l->vertices.begin(), l->vertices.end());
    q.Clear();
    return out;
  }
};

TEST_F(TextComponentTest, GlyphVerticesCarryTagColoursTextColourAndGroupAlpha) {
  engine::Text* t = MakeText("A<color=#00FF00>B</color>");
  t->color = Color(0, 0, 1, 1);
  auto* group = t->gameObject()->AddComponent<engine::CanvasGroup>();
  group->alpha = 0.5f;
  auto v = Vertices();
  // Two glyphs of four vertices, in text order: the first four belong to A, the last four to B.
  ASSERT_EQ(v.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i].color, Color(0, 0, 1, 0.5f));
  // The tag replaces the text's blue, but the group's opacity still applies to it.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(v[i].color, Color(0, 1, 0, 0.5f));
  // Drawn inside the label's rectangle on screen (window pixels).
  Vector2 lo = AtCentre({-300, -100}), hi = AtCentre({300, 100});
  for (auto& x : v) {
    EXPECT_GE(x.position.x, lo.x - 1);
    EXPECT_LE(x.position.x, hi.x + 1);
    EXPECT_GE(x.position.y, lo.y - 1);
    EXPECT_LE(x.position.y, hi.y + 1);
  }
}

TEST_F(TextComponentTest, GlyphsAreRasterisedAtScreenSize) {
  engine::Text* t = MakeText("H");
  SetWindow(1080, 1920);
  auto big = Vertices();
  SetWindow(540, 960);
  auto small = Vertices();
  ASSERT_EQ(big.size(), 4u);
  ASSERT_EQ(small.size(), 4u);
  // Vertices 0 and 1 are the lower and upper ends of the quad's left side, so their difference is
  // the glyph's height in pixels.
  float hb = big[1].position.y - big[0].position.y, hs = small[1].position.y - small[0].position.y;
  EXPECT_NEAR(hs, hb / 2, 1.5);
  // Different raster sizes: different atlas cells.
  EXPECT_NE(big[0].uv, small[0].uv);
  // The applied size is in canvas units, so it stays 60 although the smaller window halves the
  // glyphs on screen.
  EXPECT_FLOAT_EQ(t->appliedFontSize(), 60);
}

TEST_F(TextComponentTest, BestFitPicksTheLargestSizeThatFits) {
  engine::Text* t = MakeText("A fairly long line of words to fit", {300, 200});
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 10;
  t->resizeTextMaxSize = 120;
  const engine::TextLayout& l = t->Layout(t->rectTransform()->rect(), 1);
  EXPECT_TRUE(l.fits);
  // The size is copied out before the second Layout call replaces it.
  float fitted = t->appliedFontSize();
  EXPECT_LT(fitted, 120);
  EXPECT_GT(fitted, 10);
  // A larger rectangle with the same text and limits must give a larger size, which shows that the
  // fit follows the rectangle.
  t->rectTransform()->sizeDelta = {900, 600};
  t->Layout(t->rectTransform()->rect(), 1);
  EXPECT_GT(t->appliedFontSize(), fitted);
}

TEST_F(TextComponentTest, MissingFontNamesTheFileAndFallsBackToTheDefault) {
  engine::Text* t = MakeText("LEVEL 1");
  t->font = "/nonexistent/fonts/Fancy.ttf";
  auto v = Vertices();
  // "LEVEL 1" has six visible glyphs of four vertices, so the fallback font draws the whole text.
  EXPECT_EQ(v.size(), 6u * 4u);
  // This must stop the test on a mismatch, because logLines.back() below needs at least one entry.
  ASSERT_EQ(errorCount(), 1);
  EXPECT_NE(logLines.back().text.find("/nonexistent/fonts/Fancy.ttf"), std::string::npos);
  Vertices();
  EXPECT_EQ(errorCount(), 1);  // once, not every frame
}

TEST_F(TextComponentTest, FileThatIsNoFontIsRefusedToo) {
  std::filesystem::path junk = saveDir() / "junk.ttf";
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the text tries to load it.
  std::ofstream(junk) << "this is not a font at all";
  engine::Text* t = MakeText("LEVEL 1");
  t->font = junk.string();
  EXPECT_EQ(Vertices().size(), 6u * 4u);
  ASSERT_EQ(errorCount(), 1);
  EXPECT_NE(logLines.back().text.find("not a TrueType font"), std::string::npos);
}

TEST_F(TextComponentTest, NoFontAtAllDrawsNothingAndGoesOn) {
  // The path is static and outlives this test, so it is kept here and put back before the ASSERT
  // below, which could leave the function early and let the bad path reach other tests.
  std::string saved = Font::defaultPath;
  Font::defaultPath = (saveDir() / "gone.ttf").string();
  MakeText("LEVEL 1");
  EXPECT_TRUE(Vertices().empty());
  // Further frames run with the font still unavailable; the single error expected below shows that
  // they do not log it again.
  StepFrames(2);
  Font::defaultPath = saved;
  ASSERT_EQ(errorCount(), 1);
  EXPECT_NE(logLines.back().text.find("gone.ttf"), std::string::npos);
}

}  // namespace
