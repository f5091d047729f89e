// Attribution that works offline: there is nobody to attribute installs to, so connecting only
// checks the key's form and says at info level how it went (never what the key is).
#pragma once

#include <string>

#include "engine/platform/AttributionSdk.h"

namespace engine {

class LocalAttribution final : public AttributionSdk {
 public:
  void Connect() override;
  bool connected() const { return connected_; }
  int connections() const { return connections_; }

 protected:
  void UseKey(const std::string& apiKey) override;

 private:
  bool hasKey_ = false;
  bool wellFormed_ = false;
  bool connected_ = false;
  int connections_ = 0;
};

}  // namespace engine
