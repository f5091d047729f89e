// A hidden window on SDL's offscreen driver (Mesa llvmpipe) for tests that draw real pixels.
// One per size, made on first use and kept for the test program; null when no GL is to be had.
#pragma once

namespace engine {
class Window;
}

namespace testsupport {

engine::Window* OffscreenWindow(int width, int height, bool highDpi = true);

}  // namespace testsupport
