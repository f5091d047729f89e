// What the canvases hand the renderer: one draw list per canvas in sort order, image quads in
// window pixels, group opacity multiplied in, fills cut to their amount.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer2DQueue.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIRenderer.h"
#include "tests/engine/ui/UIFixture.h"

using engine::Color;
using engine::DrawList2D;
using engine::Image;
using engine::Vector2;

namespace {

// Reads the draw lists the canvases put in the render queue and checks their geometry, colours and
// order. Tests set up images with the fixture's helpers, change their properties and call Lists,
// which collects and then empties the queue without stepping a frame, so one test can take several
// independent snapshots. Positions are window pixels in the 540 x 960 window, half the canvas
// units used to build the scene and centred on (270, 480). The last test instead steps a frame and
// looks at the renderer's own statistics.
class UIRendererTest : public uitest::UIFixture {
 protected:
  std::vector<DrawList2D> Lists() {
    auto& q = runtime().Module<engine::Renderer2DQueue>();
    std::vector<DrawList2D> out;
    // The lists are copied by value, because the pointers from Collect should not be relied on
    // after Clear.
    for (const DrawList2D* l : q.Collect()) out.push_back(*l);
    q.Clear();
    return out;
  }
  // Adds up half the cross product of two edges for each index triple. The absolute value makes
  // the result independent of winding, and overlapping triangles would be counted twice.
  static float Area(const DrawList2D& l) {
    float a = 0;
    for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
      Vector2 p = l.vertices[l.indices[i]].position, q = l.vertices[l.indices[i + 1]].position,
              r = l.vertices[l.indices[i + 2]].position;
      a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
  }
};

TEST_F(UIRendererTest, ImageIsAQuadInWindowPixelsWithGroupOpacity) {
  Image* img = MakeImage("Panel", {100, 0}, {400, 200});
  img->color = Color(1, 0, 0, 0.8f);
  auto* group = img->gameObject()->AddComponent<engine::CanvasGroup>();
  group->alpha = 0.5f;
  auto lists = Lists();
  ASSERT_EQ(lists.size(), 1u);
  const DrawList2D& l = lists[0];
  ASSERT_EQ(l.vertices.size(), 4u);
  ASSERT_EQ(l.batches.size(), 1u);
  // Two triangles share the quad's four vertices, hence six indices.
  EXPECT_EQ(l.batches[0].indexCount, 6u);
  EXPECT_EQ(l.batches[0].texture, nullptr);
  // 540 x 960 window: half the reference, so the 400 x 200 panel is 200 x 100 pixels.
  EXPECT_EQ(l.vertices[0].position, Vector2(270 + 50 - 100, 480 - 50));
  EXPECT_EQ(l.vertices[2].position, Vector2(270 + 50 + 100, 480 + 50));
  // The image's 0.8 times the group's 0.5.
  EXPECT_NEAR(l.vertices[0].color.a, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(Area(l), 200 * 100);
}

TEST_F(UIRendererTest, DrawOrderFollowsHierarchyAndCanvasSortOrder) {
  // Overlay is made before Back, and both after the fixture's canvas, so the expected order -1, 0,
  // 10 cannot come from the order of creation.
  engine::Canvas* overlay = MakeCanvas("Overlay", 10);
  engine::Canvas* back = MakeCanvas("Back", -1);
  MakeImage("OverlayImage", {0, 0}, {10, 10}, overlay->transform())->color = Color(0, 0, 1, 1);
  MakeImage("BackImage", {0, 0}, {10, 10}, back->transform())->color = Color(0, 1, 0, 1);
  Image* parent = MakeImage("Parent", {0, 0}, {100, 100});
  parent->color = Color(1, 0, 0, 1);
  MakeImage("Child", {0, 0}, {10, 10}, parent->transform())->color = Color(1, 1, 0, 1);
  auto lists = Lists();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].vertices[0].color, Color(0, 1, 0, 1));  // sort order -1
  ASSERT_EQ(lists[1].vertices.size(), 8u);                    // sort order 0: parent, then child
  EXPECT_EQ(lists[1].vertices[0].color, Color(1, 0, 0, 1));
  // The child's vertices start at index 4, after the parent's four, so it is painted over the
  // parent.
  EXPECT_EQ(lists[1].vertices[4].color, Color(1, 1, 0, 1));
  EXPECT_EQ(lists[2].vertices[0].color, Color(0, 0, 1, 1));  // sort order 10
}

TEST_F(UIRendererTest, HiddenThingsDrawNothing) {
  Image* a = MakeImage("Inactive", {0, 0}, {10, 10});
  a->gameObject()->SetActive(false);
  Image* b = MakeImage("Disabled", {0, 0}, {10, 10});
  b->SetEnabled(false);
  Image* c = MakeImage("Faded", {0, 0}, {10, 10});
  c->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0;
  // This image has no group of its own; the zero opacity on its parent has to hide it too.
  MakeImage("FadedChild", {0, 0}, {10, 10}, c->transform());
  auto lists = Lists();
  // An active canvas with nothing visible still hands over one empty list, while an inactive
  // canvas hands over none.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].vertices.empty());
  canvas->gameObject()->SetActive(false);
  EXPECT_TRUE(Lists().empty());
}

TEST_F(UIRendererTest, FilledImageCoversItsFillAmount) {
  // The expected area is the 200 x 200 pixel square times the amount: three eighths gives 15000,
  // whichever origin the sweep starts from. The empty case still expects a list, with no area in
  // it.
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
  } cases[] = {
      {"horizontal half", Image::FillMethod::Horizontal, 0, 0.5f},
      {"horizontal from the right", Image::FillMethod::Horizontal, 1, 0.3f},
      {"vertical", Image::FillMethod::Vertical, 0, 0.25f},
      {"radial quarter", Image::FillMethod::Radial360, 2, 0.25f},
      {"radial three eighths", Image::FillMethod::Radial360, 0, 0.375f},
      {"radial full", Image::FillMethod::Radial360, 0, 1},
      {"empty", Image::FillMethod::Horizontal, 0, 0},
  };
  Image* img = MakeImage("Bar", {0, 0}, {400, 400});  // 200 x 200 pixels
  img->type = Image::Type::Filled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    auto lists = Lists();
    ASSERT_EQ(lists.size(), 1u);
    // On a square a sweep of whole eighths covers that share of the area.
    EXPECT_NEAR(Area(lists[0]), 200 * 200 * c.amount, 1.0);
  }
  // From the right: the filled part hugs the right edge.
  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = 1;
  img->fillAmount = 0.25f;
  auto l = Lists()[0];
  // A quarter of 200 pixels is 50, so the filled part runs from x 320 to the image's right edge at
  // 370. Vertex 0 holds the left edge and vertex 2 the right.
  EXPECT_FLOAT_EQ(l.vertices[2].position.x, 270 + 100);
  EXPECT_FLOAT_EQ(l.vertices[0].position.x, 270 + 50);
}

TEST_F(UIRendererTest, SpriteRectMapsToItsUvsAndPreserveAspectFits) {
  auto tex = std::make_shared<engine::Texture2D>(200, 100);
  Image* img = MakeImage("Icon", {0, 0}, {400, 400});
  img->sprite = tex;
  // In the 200 x 100 texture this maps to u 0.5..1 and v 0..0.5, with v counted from the bottom.
  img->spriteRect = {100, 0, 100, 50};  // the bottom-right quarter, 2:1
  img->preserveAspect = true;
  auto l = Lists()[0];
  ASSERT_EQ(l.batches.size(), 1u);
  EXPECT_EQ(l.batches[0].texture, tex.get());
  EXPECT_EQ(l.vertices[0].uv, Vector2(0.5f, 0));
  EXPECT_EQ(l.vertices[2].uv, Vector2(1, 0.5f));
  EXPECT_FLOAT_EQ(Area(l), 200 * 100);  // 2:1 inside the 200 x 200 pixel square
  // The native size is that of the sprite rectangle, 100 x 50, not that of the whole texture.
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta, Vector2(100, 50));
}

TEST_F(UIRendererTest, RendererCollectsTheCanvasesEveryFrame) {
  MakeImage("Panel", {0, 0}, {10, 10});
  // Nothing calls Lists here: the frame itself has to collect the canvases and draw them. One
  // canvas with one untextured image makes a single draw call.
  StepFrame();
  auto& rs = *engine::RenderSystem::Current();
  EXPECT_EQ(rs.lastFrameStats().overlayDrawCalls, 1);
}

}  // namespace
