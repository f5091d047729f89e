/*
 * Holds a rendered frame against a stored picture and decides by two measures. The mean difference
 * over the colour channels catches a broad shift, while the share of pixels far off catches a
 * change confined to a small area. Either one over its limit fails the test and saves the frame.
 */
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/render/Texture2D.h"

namespace testsupport {

void ExpectMatchesGolden(const engine::Texture2D& shot, const std::string& golden) {
  if (const char* update = std::getenv("SERPENT_UPDATE_GOLDEN"); update && *update == '1') {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(shot.SavePNG(golden));
    // The skip returns from here, so a rewriting run compares nothing.
    GTEST_SKIP() << "reference rewritten: " << golden;
  }
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::exists(golden, ec)) << "missing reference " << golden;
  std::string error;
  auto ref = engine::Texture2D::TryLoad(golden, error);
  ASSERT_TRUE(ref) << error;
  // The loop below indexes both pixel arrays by one offset, so the sizes must agree first.
  ASSERT_EQ(ref->width(), shot.width());
  ASSERT_EQ(ref->height(), shot.height());
  long far = 0;
  double total = 0;
  const auto& a = shot.pixels();
  const auto& b = ref->pixels();
  // A pixel takes four bytes, and the fourth is left out of the comparison.
  for (size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      int d = std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
      worst = std::max(worst, d);
      total += d;
    }
    if (worst > 24) ++far;
  }
  const double pixels = static_cast<double>(a.size() / 4);
  const double meanDiff = total / (pixels * 3);
  const double farShare = static_cast<double>(far) / pixels;
  // In a 100 × 100 frame, 50 far pixels make a share of 0.005 and still pass; 51 fail.
  if (meanDiff > 1.0 || farShare > 0.005) {
    auto out = TestOutputPath(std::filesystem::path(golden).stem().string() + "_actual.png");
    shot.SavePNG(out.string());
    ADD_FAILURE() << "differs from " << golden << ": mean " << meanDiff << "/255, " << farShare * 100
                  << "% of pixels off by more than 24; this frame: " << out;
  }
}

std::filesystem::path TestOutputPath(const std::string& fileName) {
  std::filesystem::path dir = std::filesystem::current_path() / "test-output";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir / fileName;
}

}  // namespace testsupport
