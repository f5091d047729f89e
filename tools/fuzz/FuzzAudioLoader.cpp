// Fuzz target for the sound loader (WAV and Ogg Vorbis, told apart by their contents): a clip
// or a clean error naming the source, and a clip's samples fill its frames exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::ScratchDir();  // the log is quiet
  std::string error;
  auto clip = engine::AudioClip::TryLoadFromMemory(data, size, "fuzz.ogg", error);
  if (clip) {
    if (clip->channels() < 1 || clip->channels() > 2 || clip->frequency() <= 0) std::abort();
    if (clip->data().size() != static_cast<size_t>(clip->samples()) * clip->channels()) std::abort();
  } else if (error.find("fuzz.ogg") == std::string::npos) {
    std::abort();
  }
  return 0;
}
