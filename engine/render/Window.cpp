/*
 * Owns one SDL window with its OpenGL 3.3 core context, and turns SDL events into a few flags plus
 * a callback. Init starts SDL video, sizes and places the window, then makes the context current;
 * Shutdown takes this down in reverse. PollEvents has to run regularly: it updates the quit, focus
 * and minimized flags and, for the first polls, corrects where the window manager put the window.
 * Window sizes are in SDL's window units and drawable sizes in pixels, and the two point
 * conversions go from a top-left origin to a bottom-left one.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Pixels kept free above the window for the title bar a window manager adds.
constexpr int kFrameAllowance = 40;
}  // namespace

// The window pointer is null whenever nothing is open, and the methods that need a window test it
// first. Once set, quit stays set until an Init opens a new window.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  EventCallback callback;
  bool quit = false;
  bool fullscreen = false;
  bool minimized = false;
  bool focused = true;
  bool hidden = false;
  int fitChecks = 0;  // polls left in which the window is kept on the screen's usable part
  // Where the window was asked to go, and how far from there the window manager put it (some
  // place the frame, not the window, at the asked point): later moves allow for the same.
  int askedX = 0, askedY = 0, shiftX = 0, shiftY = 0;
  bool asked = false, shiftKnown = false;
};

namespace {
// Keeps the whole window, its frame included, on the usable part of its display: a window
// manager may place it lower than asked or add a taller title bar than allowed for.
void FitToUsable(Window::Impl& impl) {
  SDL_Window* w = impl.window;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) {
    top = kFrameAllowance;
    left = right = bottom = kFrameAllowance / 4;
  } else if (top == 0 && left == 0) {
    // Nothing is measured yet, so shiftKnown stays false and the next poll tries again while
    // fitChecks lasts.
    return;  // not framed yet: the window manager has still to place it
  }
  int x = 0, y = 0, ww = 0, hh = 0;
  SDL_GetWindowPosition(w, &x, &y);
  // Measured once, before the first correction moves the window, while its position still answers
  // the asked one. If y 40 was asked and the window is at 70, shiftY is 30; to reach y 50 the move
  // below then asks for 20.
  if (impl.asked && !impl.shiftKnown) {
    impl.shiftX = x - impl.askedX;
    impl.shiftY = y - impl.askedY;
    impl.shiftKnown = true;
  }
  SDL_GetWindowSize(w, &ww, &hh);
  const int maxW = usable.w - left - right, maxH = usable.h - top - bottom;
  // Below 64 the minimum sizes would no longer fit, and std::clamp further down could get an upper
  // limit under its lower one, which is undefined.
  if (maxW < 64 || maxH < 64) return;
  if (ww > maxW || hh > maxH) {
    float f = std::min(static_cast<float>(maxW) / static_cast<float>(ww), static_cast<float>(maxH) / static_cast<float>(hh));
    ww = std::max(64, static_cast<int>(static_cast<float>(ww) * f));
    hh = std::max(64, static_cast<int>(static_cast<float>(hh) * f));
    SDL_SetWindowSize(w, ww, hh);
  }
  int nx = std::clamp(x, usable.x + left, usable.x + usable.w - right - ww);
  int ny = std::clamp(y, usable.y + top, usable.y + usable.h - bottom - hh);
  if (nx != x || ny != y) SDL_SetWindowPosition(w, nx - impl.shiftX, ny - impl.shiftY);
}
}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Shutdown(); }

bool Window::Init(const WindowOptions& o) {
  // A second call keeps the open window and ignores the new options.
  if (impl_->window) return true;
  // A finger is its own pointer for the input module; it must not also move the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL counts subsystem starts, so each later failure exit pairs this with SDL_QuitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: SDL video cannot start (") + SDL_GetError() + ")");
    return false;
  }
  // Attributes must be set before SDL_CreateWindow, which picks the framebuffer format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own multisampled buffers; the window's needs no depth or samples.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A fake display draws nowhere: a window there would be a game nobody sees.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!o.hidden && (driver == "offscreen" || driver == "dummy")) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    if (asked && driver == asked)
      Log::Error("Window: SDL_VIDEODRIVER=" + driver + " has no screen to show a window on");
    else
      Log::Error(std::string("Window: no display answered") + (display ? std::string(" at DISPLAY=") + display : "") +
                 " (SDL fell back to its '" + driver + "' driver, which has no screen)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  int w = std::max(1, o.width), h = std::max(1, o.height);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable;
  if (!o.hidden && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // The whole window, title bar included, on the screen's usable part (not under a panel):
    // shrunk keeping its shape when the screen is small (a 1366x768 laptop), then centred.
    const int frameTop = kFrameAllowance, frameSide = kFrameAllowance / 4;
    // A usable area of 1300x850 leaves 1280x800 inside the frame. Asking for 2560x1440 gives
    // min(1, 0.5, 0.56) = 0.5, so 1280x720, placed at x 10 and y 40 + 40 = 80 from the area's
    // corner. The 1 in the list keeps a small window from being enlarged.
    float fit = std::min({1.0f, static_cast<float>(usable.w - 2 * frameSide) / static_cast<float>(w),
                          static_cast<float>(usable.h - frameTop - frameSide) / static_cast<float>(h)});
    if (fit < 1.0f) {
      w = std::max(64, static_cast<int>(static_cast<float>(w) * fit));
      h = std::max(64, static_cast<int>(static_cast<float>(h) * fit));
    }
    x = usable.x + (usable.w - w) / 2;
    y = usable.y + frameTop + std::max(0, (usable.h - frameTop - frameSide - h) / 2);
  }
  impl_->window = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
  if (!impl_->window) {
    Log::Error(std::string("Window: cannot open a ") + std::to_string(o.width) + "x" + std::to_string(o.height) +
               " window (" + SDL_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    Log::Error(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // The swap interval and the glGetString calls below act on the current context, so this comes
  // first.
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  if (!o.iconFile.empty()) SetIcon(o.iconFile);
  impl_->fullscreen = o.fullscreen;
  impl_->hidden = o.hidden;
  // SDL_WINDOWPOS_CENTERED is a marker and no coordinate, so no shift can be measured from it.
  impl_->asked = x != static_cast<int>(SDL_WINDOWPOS_CENTERED);
  impl_->askedX = x;
  impl_->askedY = y;
  // A window manager may frame and place the window some time after creation, so the fit is
  // repeated over 120 polls; after that the user may drag it partly off the screen.
  impl_->fitChecks = o.hidden ? 0 : 120;
  impl_->quit = false;
  Log::Info(std::string("Window: ") + std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) + " on " +
            videoDriver() + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void Window::Shutdown() {
  if (!impl_->window) return;
  // The context goes before the window it was made for. Clearing both pointers makes a second
  // call, such as the destructor's, do nothing and lets Init open a window again.
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  impl_->context = nullptr;
  impl_->window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::isOpen() const { return impl_->window != nullptr; }

void Window::PollEvents() {
  if (impl_->fitChecks > 0 && impl_->window) {
    --impl_->fitChecks;
    if (!impl_->fullscreen) FitToUsable(*impl_);
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: impl_->quit = true; break;
      case SDL_KEYDOWN:
        // Key repeat is ignored, or holding F11 would flip the mode over and over.
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED: impl_->minimized = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: impl_->minimized = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: impl_->focused = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: impl_->focused = false; break;
          case SDL_WINDOWEVENT_CLOSE: impl_->quit = true; break;
          default: break;
        }
        break;
      default: break;
    }
    // Called after the flags are updated, so the callback sees the new state. It gets every polled
    // event, the ones handled above included.
    if (impl_->callback) impl_->callback(e);
  }
}

void Window::Swap() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void Window::MakeCurrent() {
  if (impl_->window) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

void Window::SetEventCallback(EventCallback callback) { impl_->callback = std::move(callback); }

bool Window::quitRequested() const { return impl_->quit; }
void Window::RequestQuit() { impl_->quit = true; }
bool Window::fullscreen() const { return impl_->fullscreen; }

void Window::SetFullscreen(bool on) {
  if (!impl_->window) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Window: cannot switch full screen (") + SDL_GetError() + ")");
    return;
  }
  impl_->fullscreen = on;
}

bool Window::minimized() const { return impl_->minimized; }
bool Window::focused() const { return impl_->focused; }

void Window::SetTitle(const std::string& title) {
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

int Window::width() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

// Scales by the ratio of pixels to window units, which can differ on a high-DPI display, and turns
// y upward. With an 800x600 window and 1600x1200 pixels, (100, 50) becomes (200, 1200 - 100) =
// (200, 1100). The minimum of 1 avoids dividing by zero when there is no window.
void Window::WindowPointToPixels(float x, float y, float& px, float& py) const {
  int w = std::max(1, width()), h = std::max(1, height());
  float sx = static_cast<float>(drawableWidth()) / static_cast<float>(w);
  float sy = static_cast<float>(drawableHeight()) / static_cast<float>(h);
  px = x * sx;
  py = static_cast<float>(drawableHeight()) - y * sy;
}

// Takes fractions of the window from its top left, as SDL gives finger positions: (0.25, 0.25) of
// 1600x1200 becomes (400, 900).
void Window::NormalizedToPixels(float fx, float fy, float& px, float& py) const {
  px = fx * static_cast<float>(drawableWidth());
  py = (1.0f - fy) * static_cast<float>(drawableHeight());
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

bool Window::SetIcon(const std::string& pngFile) {
  if (!impl_->window) return false;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(pngFile.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Warning("Window: no icon from " + pngFile + " (" + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable") + ")");
    return false;
  }
  // Window managers show icons small and the whole picture goes to the X server each time:
  // halve it (averaging each 2x2 block) down to at most 64 pixels across.
  while (w > 64 && h > 64 && w % 2 == 0 && h % 2 == 0) {
    const int hw = w / 2, hh = h / 2;
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < hw; ++x)
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int xx, int yy) { return static_cast<int>(pixels[(yy * w + xx) * 4 + c]); };
          int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
          // Writing in place works because the output index never passes a pixel still to be read.
          // Adding 2 rounds instead of truncating: a sum of 10 gives 3, not 2.
          pixels[(y * hw + x) * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
        }
    w = hw;
    h = hh;
  }
  // The surface only borrows pixels, so it is freed before stbi_image_free. RGBA32 names the byte
  // order R, G, B, A that stb returns, on either endianness.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    SDL_SetWindowIcon(impl_->window, surface);
    SDL_FreeSurface(surface);
  }
  stbi_image_free(pixels);
  return surface != nullptr;
}

bool Window::ShowError(const std::string& title, const std::string& message) {
  // Has no parent window, so it can report a failed Init too.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

double Window::Now() {
  // The counter starts at an arbitrary point, so only differences between two calls mean anything.
  // Its frequency is fixed while the program runs, hence read once.
  static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void Window::Sleep(double seconds) {
  // A zero or negative time returns at once, so a caller may pass what is left of a frame that
  // already overran.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
