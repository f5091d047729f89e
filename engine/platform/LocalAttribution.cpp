/*
 * UseKey reduces the key to two flags and Connect picks its message from them, so the key itself
 * is not kept here.
 */
#include "engine/platform/LocalAttribution.h"

#include "engine/core/Log.h"

namespace engine {

void LocalAttribution::UseKey(const std::string& apiKey) {
  hasKey_ = !apiKey.empty();
  wellFormed_ = WellFormedKey(apiKey);
}

void LocalAttribution::Connect() {
  connected_ = true;
  ++connections_;
  // The missing key is tested first because an empty key also fails the form check and would
  // otherwise draw the warning.
  if (!hasKey_)
    Log::Info("[Attribution] no API key is set (project.json \"attributionApiKey\" or SERPENT_ATTRIBUTION_KEY); "
              "connected offline without one");
  else if (!wellFormed_)
    Log::Warning("[Attribution] the API key is not 32 upper-case letters and digits; connected offline");
  else
    Log::Info("[Attribution] connected offline");
}

}  // namespace engine
