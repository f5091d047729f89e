// The window on the offscreen driver: size, the keys it handles itself (F11; Esc is the game's), closing, and
// every event reaching the input callback.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/render/Window.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;

namespace {

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = 0;
  SDL_PushEvent(&e);
}

TEST(WindowTest, OpensPortraitAndHandlesItsKeys) {
  ASSERT_NE(rendertest::SharedWindow(), nullptr);  // SDL up with the offscreen driver
  Window w;
  WindowOptions o;
  o.hidden = true;
  ASSERT_TRUE(w.Init(o));
  EXPECT_EQ(w.videoDriver(), "offscreen");
  EXPECT_EQ(w.width(), 540);
  EXPECT_EQ(w.height(), 960);
  EXPECT_GE(w.drawableWidth(), 540);
  EXPECT_GE(w.drawableHeight(), 960);
  float px, py;
  w.WindowPointToPixels(10, 0, px, py);  // SDL's top left is our bottom-left origin flipped
  EXPECT_FLOAT_EQ(px, 10.0f * w.drawableWidth() / 540);
  EXPECT_FLOAT_EQ(py, static_cast<float>(w.drawableHeight()));
  w.NormalizedToPixels(0.5f, 1, px, py);
  EXPECT_FLOAT_EQ(px, w.drawableWidth() * 0.5f);
  EXPECT_FLOAT_EQ(py, 0);

  int seen = 0;
  std::vector<Uint32> types;
  w.SetEventCallback([&](const SDL_Event& e) {
    ++seen;
    types.push_back(e.type);
  });
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushKey(SDLK_a);
  w.PollEvents();
  EXPECT_FALSE(w.quitRequested());
  EXPECT_FALSE(w.fullscreen());
  ASSERT_GE(seen, 1);
  EXPECT_EQ(types[0], static_cast<Uint32>(SDL_KEYDOWN)) << "input gets the raw events";

  PushKey(SDLK_F11);
  w.PollEvents();
  EXPECT_TRUE(w.fullscreen());
  PushKey(SDLK_F11);
  w.PollEvents();
  EXPECT_FALSE(w.fullscreen());

  seen = 0;
  PushKey(SDLK_ESCAPE);
  w.PollEvents();
  EXPECT_FALSE(w.quitRequested()) << "Esc is the game's (its pause screen), not a quit";
  EXPECT_GE(seen, 1) << "Esc reaches input";
  w.Shutdown();
  EXPECT_FALSE(w.isOpen());
}

TEST(WindowTest, ClockIsMonotonicAndSleeps) {
  double a = Window::Now();
  Window::Sleep(0.01);
  double b = Window::Now();
  EXPECT_GE(b - a, 0.009);
  EXPECT_LT(b - a, 0.5);
}

}  // namespace
