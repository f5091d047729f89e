// How data writes the music of a scene: an object with "musicDescription", "musicSceneName",
// "isDisabled" and "musicAudioClips" (a list of music sets). Anything else is refused.
#pragma once

#include <string>

#include "engine/data/FieldCodec.h"
#include "game/audio/ConfiguredAudioClipsAdvancedCodec.h"
#include "game/audio/ConfiguredMusic.h"

namespace engine {

template <>
struct FieldCodec<ConfiguredMusic> {
  static void Read(const DataValue& v, ConfiguredMusic& out, LoadContext& ctx) {
    out = ConfiguredMusic{};
    if (v.isNull()) return;
    if (!v.isObject()) v.Expected("a ConfiguredMusic object");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "musicDescription") FieldCodec<std::string>::Read(f, out.musicDescription, ctx);
      else if (key == "musicSceneName") FieldCodec<std::string>::Read(f, out.musicSceneName, ctx);
      else if (key == "isDisabled") FieldCodec<bool>::Read(f, out.isDisabled, ctx);
      else if (key == "musicAudioClips") FieldCodec<decltype(out.musicAudioClips)>::Read(f, out.musicAudioClips, ctx);
      else f.Fail("\"ConfiguredMusic\" has no field \"" + key + "\"");
    }
  }
};

}  // namespace engine
