// How data writes a music set in a list of music: an object of its fields (the sound set's and
// the music set's own) or the path of a music set file ("type": "ConfiguredAudioClipsAdvanced"),
// copied in. Each entry is a set of its own, shared by pointer so the music can tell "this very
// set" from an equal one.
#pragma once

#include <memory>

#include "game/audio/ConfiguredAudioClipsAdvanced.h"
#include "game/audio/ConfiguredAudioClipsCodec.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<ConfiguredAudioClipsAdvanced>> {
  static void Read(const DataValue& v, std::shared_ptr<ConfiguredAudioClipsAdvanced>& out, LoadContext& ctx) {
    out.reset();
    if (v.isNull()) return;
    auto set = std::make_shared<ConfiguredAudioClipsAdvanced>();
    soundset::Read(v, *set, ctx);
    out = std::move(set);
  }
};

}  // namespace engine
