// The social-network port: initialised once per process with a completion callback, then told
// each time the app is activated. Back ends call the callback once, on the main thread, when
// they are ready; the default, LocalSocial, is ready at once.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize(std::function<void()> onReady) = 0;
  virtual void ActivateApp() = 0;

  static SocialSdk& Current();
  static void Install(std::unique_ptr<SocialSdk> sdk);
};

}  // namespace engine
