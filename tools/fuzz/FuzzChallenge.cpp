// Fuzz target for the challenge track descriptions (assets/challenges/*.asset.json) and their
// courses (challenges/courses/): the input is a description, and after a line "----" the course
// it may name as "challenges/courses/f.asset.json", both beside a copy of the shipped assets.
// Loading ends in a ChallengeData or a clean error; a loaded description builds a track, or
// says why not, for a seed taken from the input. No crash, no hang, no leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ProjectSettings.h"
#include "game/level/ChallengeData.h"
#include "game/level/ChallengeTrack.h"
#include "tools/fuzz/FuzzInput.h"

namespace {

namespace fs = std::filesystem;

// The shipped assets, copied once into the scratch folder (the database keeps to its root).
const fs::path& Assets() {
  static const fs::path root = [] {
    fs::path r = fuzzing::ScratchDir() / "assets";
    fs::copy(SERPENT_SOURCE_ASSETS, r, fs::copy_options::recursive);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Assets();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find("\n----\n");
  const std::string description = text.substr(0, cut);
  const std::string course = cut == std::string::npos ? std::string() : text.substr(cut + 6);
  const auto put = [&](const char* name, const std::string& bytes) {
    fuzzing::WriteScratchFile(std::string("assets/") + name, reinterpret_cast<const uint8_t*>(bytes.data()),
                              bytes.size());
  };
  put("challenges/f.asset.json", description);
  put("challenges/courses/f.asset.json", course);

  engine::Runtime runtime;
  engine::ProjectSettings::Load(root).ApplyToCore();
  engine::AssetDatabase db(root);
  engine::AssetDatabase::SetCurrent(&db);
  db.AttachToSceneManager();
  if (auto challenge = db.Load<ChallengeData>("challenges/f.asset.json")) {
    uint32_t seed = 0;
    for (unsigned char c : text) seed = seed * 31 + c;
    std::string error;
    if (engine::SceneObject* track = ChallengeTrack::Build(*challenge, "challenges/f.asset.json",
                                                           static_cast<int>(seed), error))
      engine::DestroyImmediate(track);
  }
  engine::AssetDatabase::SetCurrent(nullptr);
  return 0;
}
