// Shared set-up of the render tests: a fresh runtime (EngineFixture) with clean render settings,
// and, for tests that need pixels, one hidden offscreen window whose GL context every test of the
// program shares (SDL_VIDEODRIVER=offscreen is set by CTest; set here too for direct runs).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GLBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipelineSettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/OffscreenWindow.h"

namespace rendertest {

inline engine::Window* SharedWindow(int width = 270, int height = 480) {
  return testsupport::OffscreenWindow(width, height);
}

class RenderFixture : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::RenderSettings::Reset();
    engine::RenderPipelineSettings* settings = engine::RenderPipelineSettings::active();
    const engine::RenderPipelineSettings defaults;
    settings->renderScale = defaults.renderScale;
    settings->msaaSampleCount = defaults.msaaSampleCount;
    settings->shadowDistance = defaults.shadowDistance;
    settings->shadowResolution = defaults.shadowResolution;
    settings->quality = defaults.quality;
  }

  engine::RenderSystem& renderer() { return runtime().Module<engine::RenderSystem>(); }

  // Installs the GL backend over the shared offscreen window; false (test fails) without GL.
  bool UseGL() {
    engine::Window* w = SharedWindow();
    if (!w) return false;
    auto gl = std::make_unique<engine::GLBackend>(*w);
    if (!gl->ok()) return false;
    renderer().SetBackend(std::move(gl));
    return true;
  }

  engine::SceneObject* MeshObject(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                  std::shared_ptr<engine::Material> material,
                                  const engine::Vector3& position = engine::Vector3(0)) {
    engine::SceneObject* o = runtime().CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
    return o;
  }

  engine::Camera* MakeCamera(const engine::Vector3& position, const engine::Vector3& lookAt) {
    engine::SceneObject* o = runtime().CreateObject("Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(position);
    o->transform().LookAt(lookAt);
    return o->AddComponent<engine::Camera>();
  }

  static std::shared_ptr<engine::Material> Colored(const char* shader, const engine::Color& c) {
    auto m = std::make_shared<engine::Material>(shader);
    m->SetColor("_BaseColor", c);
    return m;
  }
};

}  // namespace rendertest
