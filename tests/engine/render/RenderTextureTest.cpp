// Render targets on the GL path: drawing a texture through a material into a target (the paint
// stamp), copying, reading back, and the pool of temporary targets.
#include <gtest/gtest.h>

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// Drawing tests install the GL backend with UseGL first, draw or copy between targets with Blit
// and Copy, then read the result into a Texture2D to compare single pixels. One test leaves UseGL
// out and expects the same kinds of calls to work without errors. The pool test holds, releases
// and drops temporary targets, then steps frames to see an idle one freed.
class RenderTextureTest : public rendertest::RenderFixture {};

TEST_F(RenderTextureTest, BrushStampThroughTemporaryAndCopyBack) {
  ASSERT_TRUE(UseGL());
  auto paint = std::make_shared<RenderTexture>(64, 64, 1, RenderTextureFormat::ARGBHalf);
  auto brush = std::make_shared<Material>("PaintBrush");
  // Aim the brush centre at texture coordinate (0.25, 0.75) with a tile of 2.
  const Vector2 tile(2, 2), uv(0.25f, 0.75f);
  // Solves uv * tile + offset = 0.5, the middle of the brush, for the offset. Here that gives x =
  // 0.5 - 2 * 0.25 = 0 and y = 0.5 - 2 * 0.75 = -1.
  Vector2 offset(0.5f - tile.x * uv.x, 0.5f - tile.y * uv.y);
  brush->SetVector("_Offset", Vector4(offset, 0, 0));
  brush->SetVector("_Tile", Vector4(tile, 0, 0));
  brush->SetFloat("_Alpha", 1);
  brush->SetColor("_B_COLOR", Color(1, 0, 0, 1));
  // The brush reads the paint so far from here, so the same texture is both the source of a stamp
  // and the place its result returns to.
  brush->SetTexture("_PrevImage", paint);

  for (int stamp = 0; stamp < 2; ++stamp) {
    // The stamp is drawn into a second target because GL leaves sampling a texture while rendering
    // into it undefined. The result is copied back before the temporary is released, as the pool
    // may hand it out again.
    auto temp = RenderTexture::GetTemporary(64, 64, 0, RenderTextureFormat::ARGBHalf);
    RenderTexture::Blit(paint, temp.get(), brush.get());
    RenderTexture::Copy(*temp, *paint);
    RenderTexture::ReleaseTemporary(temp);
    if (stamp == 0) {
      // A second stamp lands elsewhere and must keep the first (it reads _PrevImage).
      brush->SetVector("_Offset", Vector4(0.5f - 2 * 0.75f, 0.5f - 2 * 0.25f, 0, 0));
      brush->SetColor("_B_COLOR", Color(0, 0, 1, 1));
    }
  }
  Texture2D read;
  paint->ReadPixels(read);
  ASSERT_EQ(read.width(), 64);
  // Texel (16, 48) of 64 is the aimed point: 0.25 * 64 = 16 and 0.75 * 64 = 48.
  EXPECT_EQ(read.GetPixel(16, 48), Color(1, 0, 0, 1)) << "first stamp, centred where aimed";
  EXPECT_EQ(read.GetPixel(48, 16), Color(0, 0, 1, 1)) << "second stamp";
  // At (0.75, 0.75) each stamp misses on one axis: the first maps x to 2 * 0.75 + 0 = 1.5 and the
  // second maps y to 1.5, both outside the brush's 0 to 1.
  EXPECT_EQ(read.GetPixel(48, 48), Color(0, 0, 0, 0)) << "untouched texels stay clear";
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(RenderTextureTest, BlitWithoutMaterialCopiesAndSizesMayDiffer) {
  ASSERT_TRUE(UseGL());
  auto src = std::make_shared<Texture2D>(2, 2);
  src->SetPixel(0, 0, Color(1, 0, 0, 1));
  src->SetPixel(1, 0, Color(0, 1, 0, 1));
  src->SetPixel(0, 1, Color(0, 0, 1, 1));
  src->SetPixel(1, 1, Color(1, 1, 1, 1));
  // Point filtering keeps the enlarged texels as flat blocks. Blending between neighbours would
  // spoil the exact colour checks.
  src->filterMode = FilterMode::Point;
  src->MarkChanged();
  // The 2x2 source grows to 8x8 and shrinks to 4x4, where each source texel covers a 2x2 block.
  // The four corners therefore show all four colours, and also that no axis was flipped.
  RenderTexture big(8, 8, 0), small(4, 4, 0);
  RenderTexture::Blit(src, &big);
  RenderTexture::Copy(big, small);
  auto out = small.ToTexture2D();
  EXPECT_EQ(out->GetPixel(0, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(out->GetPixel(3, 0), Color(0, 1, 0, 1));
  EXPECT_EQ(out->GetPixel(0, 3), Color(0, 0, 1, 1));
  EXPECT_EQ(out->GetPixel(3, 3), Color(1, 1, 1, 1));
}

TEST_F(RenderTextureTest, TemporariesAreReusedByDescriptionAndFreedWhenIdle) {
  auto a = RenderTexture::GetTemporary(768, 768, 0, RenderTextureFormat::ARGBHalf);
  auto b = RenderTexture::GetTemporary(768, 768, 0, RenderTextureFormat::ARGBHalf);
  EXPECT_NE(a, b) << "one in use is never handed out twice";
  EXPECT_TRUE(a->isTemporary());
  RenderTexture::ReleaseTemporary(a);
  EXPECT_EQ(RenderTexture::GetTemporary(768, 768, 0, RenderTextureFormat::ARGBHalf), a);
  EXPECT_NE(RenderTexture::GetTemporary(768, 768, 0, RenderTextureFormat::ARGB32), a) << "format is part of the key";
  EXPECT_NE(RenderTexture::GetTemporary(512, 768, 0, RenderTextureFormat::ARGBHalf), a) << "size is part of the key";
  // The request above handed `a` out again, so it needs a second release.
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
  // Watches the target without owning it. With `a` and `b` reset, the test no longer keeps it
  // alive, so expiry shows that the pool let go.
  std::weak_ptr<RenderTexture> gone = a;
  a.reset();
  b.reset();
  StepFrames(8);
  EXPECT_TRUE(gone.expired()) << "idle temporaries go back after a few frames";
}

TEST_F(RenderTextureTest, NullBackendReadsBackClearAndKeepsBookkeeping) {
  // Width and height differ so that a swap would show in the size checks.
  RenderTexture rt(16, 8, 24);
  EXPECT_TRUE(rt.Create());
  auto t = rt.ToTexture2D();
  EXPECT_EQ(t->width(), 16);
  EXPECT_EQ(t->height(), 8);
  EXPECT_EQ(t->GetPixel(3, 3), Color(0, 0, 0, 0));
  auto m = std::make_shared<Material>("Blit");
  RenderTexture::Blit(t, &rt, m.get());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(RenderTextureTest, ReadPixelsFromTheActiveTargetIntoATexture) {
  ASSERT_TRUE(UseGL());
  auto src = std::make_shared<Texture2D>(1, 1);
  src->SetPixel(0, 0, Color(0, 1, 0, 1));
  src->MarkChanged();
  auto rt = std::make_shared<RenderTexture>(16, 16, 32, RenderTextureFormat::ARGBFloat);
  RenderTexture::Blit(src, rt.get());
  // ReadPixels on a texture reads from the active target, which is shared state, so the earlier
  // one is kept and put back before `rt` is destroyed.
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::SetActive(rt.get());
  Texture2D copy(16, 16);
  // The rectangle is x, y, width, height in the target, followed by the destination corner in the
  // texture.
  copy.ReadPixels(Vector4(0, 0, 16, 16), 0, 0);
  copy.Apply();
  RenderTexture::SetActive(previous);
  EXPECT_EQ(copy.GetPixel(0, 0), Color(0, 1, 0, 1));
  EXPECT_EQ(copy.GetPixel(15, 15), Color(0, 1, 0, 1));
  EXPECT_EQ(RenderTexture::active(), previous);
}

}  // namespace
