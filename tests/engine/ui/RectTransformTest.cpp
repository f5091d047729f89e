// Rectangle layout: anchors, pivot, position and size at the reference resolution and at other
// window sizes, through the canvas scaler.
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "tests/engine/ui/UIFixture.h"

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Checks where rectangles end up by building them with the fixture's MakeRect, choosing a window
// with SetWindow, and reading corners back. Most corner checks go through ExpectCorners, which
// compares canvas units and window pixels in one call. No frame is stepped in these tests: layout
// is read straight after a window, offset or transform changes, so the getters have to reflect the
// current values at once.
class RectTransformTest : public uitest::UIFixture {};

// Corners come in the order bottom-left, top-left, top-right, bottom-right. The world corners are
// in canvas units measured from the bottom left, and the screen corners are the same points times
// k, the canvas scale.
void ExpectCorners(const RectTransform& rt, Vector2 min, Vector2 max, float k) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  Vector2 expected[4] = {min, {min.x, max.y}, max, {max.x, min.y}};
  Vector2 screen[4];
  rt.GetScreenCorners(screen);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("corner " + std::to_string(i));
    EXPECT_NEAR(c[i].x, expected[i].x, 1e-3);
    EXPECT_NEAR(c[i].y, expected[i].y, 1e-3);
    EXPECT_NEAR(screen[i].x, expected[i].x * k, 1e-3);
    EXPECT_NEAR(screen[i].y, expected[i].y * k, 1e-3);
  }
}

TEST_F(RectTransformTest, ScalerFitsTheReferenceResolutionToTheWindow) {
  struct Case {
    int w, h;
    float scale;
    Vector2 canvasSize;
  } cases[] = {
      {1080, 1920, 1.0f, {1080, 1920}},
      {540, 960, 0.5f, {1080, 1920}},
      {1920, 1080, 1.0f, {1920, 1080}},   // as much wider as it is shorter: match 0.5 keeps 1
      {1080, 1080, 0.75f, {1440, 1440}},  // 2^((0 + log2(1080/1920)) / 2)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The scale and size are read with no frame in between. In the square window the scale is
    // 0.75, so the canvas measures 1080 / 0.75 = 1440 units each way.
    SetWindow(c.w, c.h);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 0.1);
    EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 0.1);
  }
}

TEST_F(RectTransformTest, AnchorsPivotPositionAndSize) {
  // With stretched anchors, size is added to the anchored span. The bottom bar spans 1080 and has
  // size -100, so it is 980 wide; its pivot sits at x 540, giving 50..1030. With point anchors,
  // size is the size itself: the centred case has its middle at (550, 980) and starts at (450,
  // 930).
  struct Case {
    const char* name;
    int w, h;
    float k;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Vector2 min, max;  // expected, canvas units
  } cases[] = {
      {"centred", 1080, 1920, 1, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {200, 100}, {450, 930}, {650, 1030}},
      {"centred, square window", 1080, 1080, .75f, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {200, 100}, {630, 690}, {830, 790}},
      {"top-left corner", 1080, 1920, 1, {0, 1}, {0, 1}, {0, 1}, {50, -60}, {300, 200}, {50, 1660}, {350, 1860}},
      {"top-left, small window", 540, 960, .5f, {0, 1}, {0, 1}, {0, 1}, {50, -60}, {300, 200}, {50, 1660}, {350, 1860}},
      {"top-left, square window", 1080, 1080, .75f, {0, 1}, {0, 1}, {0, 1}, {50, -60}, {300, 200}, {50, 1180}, {350, 1380}},
      {"bottom bar stretched across", 1080, 1920, 1, {0, 0}, {1, 0}, {.5f, 0}, {0, 100}, {-100, 150}, {50, 100}, {1030, 250}},
      {"bottom bar, landscape", 1920, 1080, 1, {0, 0}, {1, 0}, {.5f, 0}, {0, 100}, {-100, 150}, {50, 100}, {1870, 250}},
      {"full stretch with margins", 1080, 1080, .75f, {0, 0}, {1, 1}, {.5f, .5f}, {-10, -10}, {-40, -60}, {10, 20}, {1410, 1400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(c.w, c.h);
    RectTransform* rt = MakeRect(c.name, c.pos, c.size, nullptr, c.anchorMin, c.anchorMax, c.pivot);
    ExpectCorners(*rt, c.min, c.max, c.k);
    // The loop steps no frame, so the rectangle is removed at once and is not left in the canvas
    // for the next case.
    engine::DestroyImmediate(rt->gameObject());
  }
}

TEST_F(RectTransformTest, OffsetsEditTheEdgesAndKeepTheOtherSide) {
  SetWindow(1080, 1920);
  RectTransform* rt = MakeRect("Panel", {0, 0}, {0, 0}, nullptr, {0, 0}, {1, 1});
  // Each offset is measured from its own anchor corner: the minimum from (0, 0), the maximum from
  // (1080, 1920), which gives 1050 and 1880. Checking after both calls shows that the second left
  // the first corner in place.
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectCorners(*rt, {10, 20}, {1050, 1880}, 1);
  // Axis 0 is the width. The anchors still span 1080, so reaching 500 takes a negative size on top
  // of that span.
  rt->SetSizeWithCurrentAnchors(0, 500);
  EXPECT_NEAR(rt->rect().width, 500, 1e-3);
}

TEST_F(RectTransformTest, ChildFollowsParentScaleAndRotationAboutItsPivot) {
  SetWindow(1080, 1920);
  RectTransform* parent = MakeRect("Parent", {0, 0}, {400, 400});
  // The child hangs in the parent's top-right corner.
  RectTransform* child = MakeRect("Child", {0, 0}, {100, 50}, parent->transform(), {1, 1}, {1, 1}, {1, 1});
  // The parent covers 340..740 by 760..1160, and the child's pivot is its top-right corner, pinned
  // to (740, 1160).
  ExpectCorners(*child, {640, 1110}, {740, 1160}, 1);

  parent->transform()->SetLocalScale({0.5f, 0.5f, 1});
  // Scaling about the parent's centre (540, 960) halves the distance to the corner, from 200 to
  // 100, and halves the child to 50 x 25.
  ExpectCorners(*child, {590, 1035}, {640, 1060}, 1);

  parent->transform()->SetLocalScale({1, 1, 1});
  parent->transform()->SetLocalEulerAngles({0, 0, 90});  // a quarter turn anticlockwise
  Vector3 c[4];
  child->GetWorldCorners(c);
  // The child's top-right corner (the parent's) turns from (+200, +200) to (-200, +200).
  EXPECT_NEAR(c[2].x, 540 - 200, 1e-3);
  EXPECT_NEAR(c[2].y, 960 + 200, 1e-3);
  // After the turn the child covers -200..-150 by 100..200 from the centre, so the first point is
  // inside. The second was inside the child before the turn, so a hit test that ignored the
  // rotation would fail here.
  EXPECT_TRUE(child->ContainsScreenPoint({540 - 170, 960 + 150}));
  EXPECT_FALSE(child->ContainsScreenPoint({540 + 150, 960 + 180}));
}

TEST_F(RectTransformTest, CollapsedRectangleContainsNothing) {
  RectTransform* rt = MakeRect("Popup", {0, 0}, {400, 400});
  // A zero scale cannot be undone, so no screen point has a local counterpart. The conversion has
  // to report failure, and the hit test has to answer no even at the centre.
  rt->transform()->SetLocalScale({0, 0, 0});
  Vector2 local;
  EXPECT_FALSE(rt->ScreenPointToLocalPoint(AtCentre({0, 0}), local));
  EXPECT_FALSE(rt->ContainsScreenPoint(AtCentre({0, 0})));
}

}  // namespace
