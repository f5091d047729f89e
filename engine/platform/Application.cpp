/*
 * One static record holds the flags; the setters only store and the getters only read, so a
 * request takes effect when some caller polls it.
 */
#include "engine/platform/Application.h"

namespace engine {

namespace {
struct State {
  bool paused = false;
  bool focused = true;
  bool quit = false;
  bool fullscreen = false;
  long focusLosses = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool Application::paused() { return S().paused; }
void Application::SetPaused(bool on) { S().paused = on; }
bool Application::focused() { return S().focused; }
void Application::SetFocused(bool on) {
  // Only a change from focused to unfocused counts: reporting false twice in a row adds one loss,
  // not two.
  if (S().focused && !on) ++S().focusLosses;
  S().focused = on;
}
long Application::focusLosses() { return S().focusLosses; }
void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
bool Application::fullscreen() { return S().fullscreen; }
void Application::SetFullscreen(bool on) { S().fullscreen = on; }
// The loss count returns to zero too, so a count remembered from before cannot be compared with
// later ones.
void Application::Reset() { S() = State{}; }

}  // namespace engine
