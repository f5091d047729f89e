// A social network that works offline: initialising succeeds at once (the callback is called
// before Initialize returns, on the caller's thread, the main one); activations are counted.
#pragma once

#include "engine/platform/SocialSdk.h"

namespace engine {

class LocalSocial final : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Initialize(std::function<void()> onReady) override;
  void ActivateApp() override { ++activations_; }
  int activations() const { return activations_; }

 private:
  bool initialized_ = false;
  int activations_ = 0;
};

}  // namespace engine
