// The game's canvas (assets/ui/GameCanvas.template.json) in a running game with a phone-sized
// output (540 x 960 pixels, half the 1080 x 1920 reference), and helpers to find its parts and
// to tap on them through the same input path a finger takes.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/input/InputSystem.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/GameFixture.h"

namespace uitest {

class GameCanvasFixture : public testsupport::GameFixture {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  void SetUp() override {
    GameFixture::SetUp();
    runtime().Module<engine::RenderSystem>().SetBackend(std::make_unique<engine::NullBackend>(kWidth, kHeight));
  }

  engine::SceneObject* InstantiateCanvas() {
    engine::AssetDatabase* db = engine::AssetDatabase::Current();
    auto tpl = db->Load<engine::ObjectTemplate>("ui/GameCanvas.template.json");
    if (!tpl) {
      ADD_FAILURE() << db->ErrorFor("ui/GameCanvas.template.json");
      return nullptr;
    }
    canvasRoot = engine::Instantiate(tpl);
    return canvasRoot;
  }

  // A part of the canvas by its path below the root ("WinPanel/Tween/Card/NextButton").
  engine::SceneObject* Part(const std::string& path) const {
    engine::Transform* t = canvasRoot ? canvasRoot->transform().Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
  }
  template <class T>
  T* Get(const std::string& path) const {
    engine::SceneObject* o = Part(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // The centre of a part's rectangle in window pixels.
  engine::Vector2 CentreOf(const std::string& path) const {
    engine::Vector2 c[4];
    Get<engine::RectTransform>(path)->GetScreenCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }

  // Press and release at a window pixel, a frame each, as a quick tap.
  void Tap(engine::Vector2 pixels) {
    auto& input = runtime().Module<engine::InputSystem>();
    input.QueuePointerDown(0, pixels);
    StepFrame();
    input.QueuePointerUp(0, pixels);
    StepFrame();
  }

  engine::SceneObject* canvasRoot = nullptr;
};

}  // namespace uitest
