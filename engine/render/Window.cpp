#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  EventCallback callback;
  bool quit = false;
  bool fullscreen = false;
  bool minimized = false;
  bool focused = true;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Shutdown(); }

bool Window::Init(const WindowOptions& o) {
  if (impl_->window) return true;
  // A finger is its own pointer for the input module; it must not also move the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: SDL video cannot start (") + SDL_GetError() + ")");
    return false;
  }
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
  impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(1, o.width), std::max(1, o.height), flags);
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
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  impl_->fullscreen = o.fullscreen;
  impl_->quit = false;
  Log::Info(std::string("Window: ") + std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) + " on " +
            videoDriver() + ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

void Window::Shutdown() {
  if (!impl_->window) return;
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  impl_->context = nullptr;
  impl_->window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::isOpen() const { return impl_->window != nullptr; }

void Window::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: impl_->quit = true; break;
      case SDL_KEYDOWN:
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

void Window::WindowPointToPixels(float x, float y, float& px, float& py) const {
  int w = std::max(1, width()), h = std::max(1, height());
  float sx = static_cast<float>(drawableWidth()) / static_cast<float>(w);
  float sy = static_cast<float>(drawableHeight()) / static_cast<float>(h);
  px = x * sx;
  py = static_cast<float>(drawableHeight()) - y * sy;
}

void Window::NormalizedToPixels(float fx, float fy, float& px, float& py) const {
  px = fx * static_cast<float>(drawableWidth());
  py = (1.0f - fy) * static_cast<float>(drawableHeight());
}

std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

double Window::Now() {
  static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void Window::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
