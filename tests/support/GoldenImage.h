// Compares a frame with its reference picture within a small tolerance (rasteriser and glyph
// differences move a few edge pixels and barely change colours). SERPENT_UPDATE_GOLDEN=1
// rewrites the reference instead (look at it before keeping it). On a mismatch the frame is
// written to the test output folder and the test fails saying where.
#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Texture2D;
}

namespace testsupport {

void ExpectMatchesGolden(const engine::Texture2D& shot, const std::string& goldenPath);

// Where a test puts a file for people to look at (a frame, a failed comparison): test-output/
// under the folder the test runs in (the build tree), never the temporary folder, which tests
// leave as they found it.
std::filesystem::path TestOutputPath(const std::string& fileName);

}  // namespace testsupport
