// Base for behaviours that exist once and are found on demand: Singleton<T>::Get() finds the
// instance in the loaded scenes, GetForce() creates one (kept alive) when there is none.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"

template <class T>
class Singleton : public engine::Behaviour {
 public:
  bool dontDestroyObject = false;
  static inline bool m_ShuttingDown = false;
  static inline engine::Ref<T> instance;
  static inline std::string checkedOnScene;

  static T* Get() { return GetInstance(false); }
  static T* GetForce() { return GetInstance(true); }

  static T* GetInstance(bool force) {
    if (m_ShuttingDown) {
      engine::Log::Error("[Singleton] Instance '" + engine::ShortTypeName(typeid(T)) +
                         "' already destroyed. Returning null.");
      return nullptr;
    }
    if (!instance) {
      engine::Runtime* r = engine::Runtime::Current();
      if (r) {
        instance = r->template FindObjectOfType<T>();
        if (!instance && force) {
          engine::SceneObject* obj = r->CreateObject("");
          instance = obj->template AddComponent<T>();
          obj->SetName(engine::ShortTypeName(typeid(T)) + " (Singleton)");
          r->KeepAlive(obj);
        }
        checkedOnScene = r->scenes().activeSceneName();
      }
    }
    return instance.Get();
  }

 protected:
  void Awake() override {
    if (instance) return;  // a newer object is neither registered nor destroyed
    instance = static_cast<T*>(this);
    gameObject()->SetName(gameObject()->name() + " (Singleton)");
    if (dontDestroyObject) engine::KeepAlive(gameObject()->rootObject());
  }
};
