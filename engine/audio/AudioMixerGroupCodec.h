// How data names a mixer group: "<mixer asset path>#<group>", e.g.
// "audio/GameMixer.asset.json#SFX" (the group by name or by path from Master).
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/data/FieldCodec.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<AudioMixerGroup>> {
  static void Read(const DataValue& v, std::shared_ptr<AudioMixerGroup>& out, LoadContext& ctx) {
    out.reset();
    if (v.isNull()) return;
    std::string s = v.AsString();
    if (s.empty()) return;
    auto hash = s.find('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == s.size())
      v.Fail("expected a mixer group \"<mixer path>#<group>\", got \"" + s + "\"");
    auto mixer = std::dynamic_pointer_cast<AudioMixer>(ctx.LoadAsset(v, s.substr(0, hash)));
    if (!mixer) v.Fail("'" + s.substr(0, hash) + "' is not an audio mixer");
    out = mixer->FindGroup(s.substr(hash + 1));
    if (!out) v.Fail("the mixer '" + s.substr(0, hash) + "' has no group \"" + s.substr(hash + 1) + "\"");
  }
};

}  // namespace engine
