// The game's window and its OpenGL 3.3 core context, over SDL2. A short list of functions:
// Init, PollEvents, Swap, Shutdown, sizes and a clock. With SDL_VIDEODRIVER=offscreen there is
// no display and the context is still real (Mesa's llvmpipe), so headless runs can draw.
//
// PollEvents handles what belongs to the window (close, F11 toggles full screen, resize,
// minimise, focus; Esc is the game's: it pauses) and hands every SDL event, those included, to the callback the
// input module registers. Frame pacing and the maximum delta are the app's: it reads Now() and
// sleeps with Sleep().
#pragma once

#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "Serpent";
  int width = 540;  // screen coordinates; portrait by default
  int height = 960;
  bool resizable = true;
  bool highDpi = true;
  bool hidden = false;  // headless rendering
  bool fullscreen = false;
  bool vsync = true;
  std::string iconFile;  // PNG shown in the title bar and the task switcher; none when empty
};

class Window {
 public:
  using EventCallback = std::function<void(const SDL_Event&)>;

  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current. False, with an error line, if SDL or the
  // context cannot be had.
  bool Init(const WindowOptions& options = {});
  void Shutdown();
  bool isOpen() const;

  void PollEvents();
  void Swap();
  void MakeCurrent();
  void SetEventCallback(EventCallback callback);

  bool quitRequested() const;
  void RequestQuit();
  bool fullscreen() const;
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  bool minimized() const;
  bool focused() const;
  void SetTitle(const std::string& title);

  int width() const;  // screen coordinates
  int height() const;
  int drawableWidth() const;  // pixels (larger than width on high-DPI screens)
  int drawableHeight() const;
  // SDL's event coordinates to drawable pixels with the origin at the bottom left (what the
  // renderer, the UI and input use): mouse positions in window coordinates (top left origin),
  // touch positions as fractions of the window.
  void WindowPointToPixels(float x, float y, float& px, float& py) const;
  void NormalizedToPixels(float fx, float fy, float& px, float& py) const;
  // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string videoDriver() const;

  // The window's icon from a PNG file; false (with a warning) when it cannot be read.
  bool SetIcon(const std::string& pngFile);
  // A message box for an error the player must see (no terminal is watching a game started from
  // a menu); false when there is no display to show it on.
  static bool ShowError(const std::string& title, const std::string& message);

  // Seconds on a monotonic high-resolution clock, and a sleep on it.
  static double Now();
  static void Sleep(double seconds);

 public:
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
