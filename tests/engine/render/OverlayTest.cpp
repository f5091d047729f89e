// The 2D overlay queue: lists drawn by sorting order (ties in submission order), sources asked
// for their lists at draw time, batches clipped to their rectangle, and the queue emptied each
// frame.
#include <gtest/gtest.h>

#include "engine/render/Renderer2DQueue.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

DrawList2D FullScreen(const Color& c, bool clip = false, Vector4 clipRect = {}) {
  DrawList2D l;
  l.vertices = {{{0, 0}, {0, 0}, c}, {{270, 0}, {1, 0}, c}, {{270, 480}, {1, 1}, c}, {{0, 480}, {0, 1}, c}};
  l.indices = {0, 1, 2, 0, 2, 3};
  l.batches.push_back({nullptr, clip, clipRect, 0, 6});
  return l;
}

class OverlayTest : public rendertest::RenderFixture {};

TEST_F(OverlayTest, OrderSourcesAndClipping) {
  ASSERT_TRUE(UseGL());
  Renderer2DQueue& q = runtime().Module<Renderer2DQueue>();
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  q.Submit(FullScreen(red), 1);
  q.Submit(FullScreen(green), 0);
  q.Submit(FullScreen(blue), 1);  // same order as red, later: on top of it
  int asked = 0;
  int source = q.AddSource([&](Renderer2DQueue& queue) {
    ++asked;
    queue.Submit(FullScreen(Color(1, 1, 1, 1), true, {10, 20, 30, 40}), 5);
  });
  StepFrame();
  Texture2D shot;
  ASSERT_TRUE(renderer().ReadScreen(shot));
  EXPECT_EQ(shot.GetPixel(100, 300), blue);
  EXPECT_EQ(shot.GetPixel(15, 25), Color(1, 1, 1, 1)) << "inside the clip rectangle";
  EXPECT_EQ(shot.GetPixel(45, 25), blue) << "outside it";
  EXPECT_EQ(renderer().lastFrameStats().overlayDrawCalls, 4);
  EXPECT_EQ(asked, 1);
  q.RemoveSource(source);
  StepFrame();
  ASSERT_TRUE(renderer().ReadScreen(shot));
  EXPECT_EQ(renderer().lastFrameStats().overlayDrawCalls, 0) << "submitted lists last one frame";
  EXPECT_EQ(asked, 1);
}

}  // namespace
