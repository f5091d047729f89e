/*
 * Keeps the installed social back end in a function-local static and creates a LocalSocial on
 * first use when the slot is empty.
 */
#include "engine/platform/SocialSdk.h"

#include "engine/platform/LocalSocial.h"

namespace engine {

namespace {
std::unique_ptr<SocialSdk>& Slot() {
  static std::unique_ptr<SocialSdk> current;
  return current;
}
}  // namespace

SocialSdk& SocialSdk::Current() {
  if (!Slot()) Slot() = std::make_unique<LocalSocial>();
  return *Slot();
}

void SocialSdk::Install(std::unique_ptr<SocialSdk> sdk) { Slot() = std::move(sdk); }

}  // namespace engine
