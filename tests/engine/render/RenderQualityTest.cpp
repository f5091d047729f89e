// Quality levels: what each sets, how a requested text is read, and the automatic choice by the
// GL driver's name.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/GLBackend.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

// These tests cover the choice of a quality level from a requested text and a software-driver
// flag, and the driver-name check that tells software from hardware. The table-driven test calls
// ChooseQuality on the active settings and reads back what it stored there. Those settings outlive
// a single case, so the fixture's SetUp puts the defaults back before each one.
class RenderQualityTest : public rendertest::RenderFixture {};

struct ChoiceCase {
  const char* requested;
  bool software;
  RenderQuality expected;
  int msaa, shadowMap;
};
// GoogleTest prints a parameter with this operator when a case fails, for example 'medium'
// software.
std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) {
  return os << "'" << c.requested << "' " << (c.software ? "software" : "hardware");
}

// Joins the existing fixture with the parameter interface, because TEST_P needs both in one class.
class QualityChoice : public RenderQualityTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(QualityChoice, SetsTheLevelAndWhatGoesWithIt) {
  const ChoiceCase& c = GetParam();
  RenderPipelineSettings& rp = *RenderPipelineSettings::active();
  // The level is both returned and stored, so the two are checked separately.
  EXPECT_EQ(rp.ChooseQuality(c.requested, c.software, "test"), c.expected);
  EXPECT_EQ(rp.quality, c.expected);
  EXPECT_EQ(rp.msaaSampleCount, c.msaa);
  EXPECT_EQ(rp.shadowResolution, c.shadowMap);
}

// A known level wins over the driver and is read without regard to case: "HIGH" on a software
// driver still gives High with 4 samples and a 2048 shadow map. An unknown word such as "ultra"
// falls back to the driver: Low for software, High for hardware.
INSTANTIATE_TEST_SUITE_P(Cases, QualityChoice,
                         ::testing::Values(ChoiceCase{"", true, RenderQuality::Low, 1, 512},
                                           ChoiceCase{"", false, RenderQuality::High, 4, 2048},
                                           ChoiceCase{"medium", true, RenderQuality::Medium, 2, 1024},
                                           ChoiceCase{"HIGH", true, RenderQuality::High, 4, 2048},
                                           ChoiceCase{"low", false, RenderQuality::Low, 1, 512},
                                           ChoiceCase{"ultra", true, RenderQuality::Low, 1, 512},
                                           ChoiceCase{"ultra", false, RenderQuality::High, 4, 2048}));

TEST_F(RenderQualityTest, NamesReadBackAndSoftwareDriversAreKnownByName) {
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
    EXPECT_EQ(RenderPipelineSettings::ParseQuality(RenderPipelineSettings::QualityName(q)), q);
  EXPECT_FALSE(RenderPipelineSettings::ParseQuality(""));
  // The trailing space matters: the text is not trimmed before it is matched.
  EXPECT_FALSE(RenderPipelineSettings::ParseQuality("low "));
  EXPECT_TRUE(GLBackend::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(GLBackend::IsSoftwareRenderer("Gallium 0.4 on softpipe"));
  EXPECT_TRUE(GLBackend::IsSoftwareRenderer("Software Rasterizer (SWRAST)"));
  // "Mesa" in the name is not enough to count as software.
  EXPECT_FALSE(GLBackend::IsSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(GLBackend::IsSoftwareRenderer(""));
  // The driver in use says its name, and the check reads that name.
  Window* w = rendertest::SharedWindow();
  ASSERT_NE(w, nullptr);
  GLBackend gl(*w);
  ASSERT_TRUE(gl.ok());
  EXPECT_FALSE(gl.rendererName().empty());
  // Compared with the name check and not with a fixed value, since the driver depends on the
  // machine running the test.
  EXPECT_EQ(gl.softwareRenderer(), GLBackend::IsSoftwareRenderer(gl.rendererName()));
}

}  // namespace
