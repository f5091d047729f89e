#include "game/audio/LevelMusicData.h"

#include "engine/data/FieldCodec.h"

namespace {
// A plain record has no registry entry of its own; its enum is still named in data.
struct RegisterMusicLocation {
  RegisterMusicLocation() {
    engine::RegisterEnum<LevelMusicData::EMusicLocation>({{"Tutorial", 0}, {"Menu", 1}, {"GameLevel", 2}});
  }
} registerMusicLocation;
}  // namespace
