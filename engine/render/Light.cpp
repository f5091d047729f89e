/*
 * Keeps a light in the current RenderSystem's list while it is enabled, and binds its fields to
 * scene data; registeredWith_ remembers the system that took it, so removal goes to that one even
 * if the current system has changed.
 */
#include "engine/data/TypeRegistry.h"
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace engine {

Light::~Light() {
  if (registeredWith_) registeredWith_->Unregister(this);
}

void Light::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registeredWith_ = rs;
  }
}

void Light::OnDisable() {
  if (registeredWith_) registeredWith_->Unregister(this);
  // Cleared so that the destructor does not unregister a second time.
  registeredWith_ = nullptr;
}


SERPENT_REGISTER(Light) {
  RegisterEnum<LightType>({{"Directional", 0}, {"Point", 1}, {"Spot", 2}});
  RegisterEnum<LightShadows>({{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  type.Field("lightType", &Light::type);  // "type" names the component in data
  type.Field("color", &Light::color);
  type.Field("intensity", &Light::intensity);
  type.Field("shadows", &Light::shadows);
  type.Field("shadowStrength", &Light::shadowStrength);
  type.Field("shadowBias", &Light::shadowBias);
  type.Field("shadowNormalBias", &Light::shadowNormalBias);
  type.Field("cullingMask", &Light::cullingMask);
}

}  // namespace engine
