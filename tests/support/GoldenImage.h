// Compares a frame with its reference picture within a small tolerance (rasteriser and glyph
// differences move a few edge pixels and barely change colours). SERPENT_UPDATE_GOLDEN=1
// rewrites the reference instead (look at it before keeping it). On a mismatch the frame is
// written beside the temporary files and the test fails saying where.
#pragma once

#include <string>

namespace engine {
class Texture2D;
}

namespace testsupport {

void ExpectMatchesGolden(const engine::Texture2D& shot, const std::string& goldenPath);

}  // namespace testsupport
