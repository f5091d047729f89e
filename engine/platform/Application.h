// The application as the game sees it on a desktop: paused or running, the window's focus, a
// request to quit, full screen. The game asks; the app's loop carries the requests out each frame
// (it hands the game no time while paused, closes on quit, switches the window) and reports the
// focus back. Main thread only; with no app around (tests) the requests are simply kept.
#pragma once

namespace engine {

class Application {
 public:
  // While paused the loop runs frames with no time in them: game time, real time, physics,
  // tweens and timed waits all stand still; input, the UI and drawing go on.
  static bool paused();
  static void SetPaused(bool on);

  // Whether the game's window has the keyboard focus (always true without a window), and how
  // often it was lost: a loss and a regain between two frames (a minimised window runs no
  // frames) still counts.
  static bool focused();
  static void SetFocused(bool on);
  static long focusLosses();

  static void Quit();
  static bool quitRequested();

  // The full-screen state the game wants; the loop follows it, and tells it when the player
  // switched the window by other means (F11).
  static bool fullscreen();
  static void SetFullscreen(bool on);

  // Back to a running, focused, windowed application with no quit pending (a new run).
  static void Reset();
};

}  // namespace engine
