// How data writes a LevelMusicData: an object with "locationName", "musicLocation" (Tutorial,
// Menu, GameLevel) and "audioClips" (a list of sound sets). Anything else is refused.
#pragma once

#include <string>

#include "engine/data/FieldCodec.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"
#include "game/audio/LevelMusicData.h"

namespace engine {

template <>
struct FieldCodec<LevelMusicData> {
  static void Read(const DataValue& v, LevelMusicData& out, LoadContext& ctx) {
    out = LevelMusicData{};
    if (v.isNull()) return;
    if (!v.isObject()) v.Expected("a LevelMusicData object");
    for (const std::string& key : v.Keys()) {
      const DataValue f = v[key];
      if (key == "locationName") FieldCodec<std::string>::Read(f, out.locationName, ctx);
      else if (key == "musicLocation") FieldCodec<LevelMusicData::EMusicLocation>::Read(f, out.musicLocation, ctx);
      else if (key == "audioClips") FieldCodec<decltype(out.audioClips)>::Read(f, out.audioClips, ctx);
      else f.Fail("\"LevelMusicData\" has no field \"" + key + "\"");
    }
  }
};

}  // namespace engine
