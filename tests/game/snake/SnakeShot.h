// For the snake's tests that look at real pixels: the GL path on the shared offscreen window, lit
// by a sun like the game scene's, and the test for the snake's own colour.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/support/OffscreenWindow.h"

namespace snaketest {

// Draws the running test with OpenGL on a portrait offscreen window, under a soft-shadowed sun.
inline testing::AssertionResult DrawWithGL(engine::Runtime& runtime) {
  engine::Window* window = testsupport::OffscreenWindow(540, 960);
  if (!window) return testing::AssertionFailure() << "no offscreen window";
  auto gl = std::make_unique<engine::GLBackend>(*window);
  if (!gl->ok()) return testing::AssertionFailure() << "no OpenGL";
  engine::RenderSystem::Current()->SetBackend(std::move(gl));
  engine::RenderSettings::Reset();
  engine::SceneObject* sun = runtime.CreateObject("Sun");
  sun->transform().SetRotation(engine::math::Euler({50, -30, 0}));
  sun->AddComponent<engine::Light>()->shadows = engine::LightShadows::Soft;
  return testing::AssertionSuccess();
}

// Greenish: the snake's colours (fat 0.3, 0.78, 0.25) under any light, and nothing of a grey road
// or tower.
inline bool IsSkin(const engine::Color& c) { return c.g > c.r + 0.12f && c.g > c.b + 0.12f; }

}  // namespace snaketest
