/*
 * Reads project.json into a ProjectSettings and pushes the values into the engine's global state.
 * Load walks the keys in file order, checks each value as it goes and throws DataError at the
 * first problem, so a caller never gets half-read settings. ApplyToCore is a separate step that
 * writes to Layers and Time; loading alone changes neither.
 */
#include "engine/data/ProjectSettings.h"

#include <fstream>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/data/DataValue.h"

namespace engine {

ProjectSettings ProjectSettings::Load(const std::filesystem::path& root) {
  const std::string file = "project.json";
  std::ifstream in(root / file, std::ios::binary);
  if (!in) throw DataError(file, "", "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  DataValue v = DataValue::Parse(ss.str(), file);
  if (!v.isObject()) v.Expected("an object");
  ProjectSettings p;
  // Going by key rather than by setting lets a misspelt name fail below instead of being ignored.
  // Settings that are absent keep the defaults of ProjectSettings.
  for (const std::string& k : v.Keys()) {
    DataValue f = v[k];
    if (k == "fixedTimestep") {
      p.fixedTimestep = f.AsFloat();
      if (p.fixedTimestep <= 0) f.Fail("expected a positive time step");
    } else if (k == "maximumDeltaTime") {
      p.maximumDeltaTime = f.AsFloat();
      if (p.maximumDeltaTime <= 0) f.Fail("expected a positive time");
    } else if (k == "gravity") {
      if (!f.isArray() || f.size() != 3) f.Expected("an array of 3 numbers");
      p.gravity = {f[0].AsFloat(), f[1].AsFloat(), f[2].AsFloat()};
    } else if (k == "layers") {
      if (!f.isArray() || f.size() > 32) f.Expected("an array of at most 32 layer names");
      for (size_t i = 0; i < f.size(); ++i) p.layers.push_back(f[i].AsString());
    } else if (k == "tags") {
      if (!f.isArray()) f.Expected("an array of tag names");
      for (size_t i = 0; i < f.size(); ++i) p.tags.push_back(f[i].AsString());
    } else if (k == "ignoreCollisions") {
      // [["Fragments", "Fragments"], ...]
      if (!f.isArray()) f.Expected("an array of layer-name pairs");
      for (size_t i = 0; i < f.size(); ++i) {
        DataValue pair = f[i];
        if (!pair.isArray() || pair.size() != 2) pair.Expected("a pair of layer names");
        int a = -1, b = -1;
        for (size_t j = 0; j < 2; ++j) {
          std::string name = pair[j].AsString();
          int idx = -1;
          // Names become indices into the layers read so far, which is why "layers" must come
          // earlier in the file. With layers ["Default", "Fragments"], the pair ["Fragments",
          // "Fragments"] is stored as {1, 1}.
          for (size_t n = 0; n < p.layers.size(); ++n)
            if (p.layers[n] == name) idx = static_cast<int>(n);
          if (idx < 0) pair[j].Fail("unknown layer \"" + name + "\" (list \"layers\" first)");
          (j == 0 ? a : b) = idx;
        }
        p.ignoredLayerPairs.push_back({a, b});
      }
    } else if (k == "referenceResolution") {
      if (!f.isArray() || f.size() != 2) f.Expected("an array of 2 numbers");
      p.referenceResolution = {f[0].AsFloat(), f[1].AsFloat()};
      if (p.referenceResolution.x <= 0 || p.referenceResolution.y <= 0) f.Fail("expected a positive resolution");
    } else if (k == "firstScene") {
      p.firstScene = f.AsString();
    } else if (k == "attributionApiKey") {
      p.attributionApiKey = f.AsString();
    } else {
      f.Fail("unknown setting \"" + k + "\"");
    }
  }
  // The one required setting; an empty string counts as missing.
  if (p.firstScene.empty()) v.Fail("missing \"firstScene\"");
  return p;
}

void ProjectSettings::ApplyToCore() const {
  // An empty list means the file gave no names, so those already in Layers stay.
  if (!layers.empty()) Layers::SetNames(layers);
  if (!tags.empty()) Layers::SetTags(tags);
  // The reset comes before the ignored pairs, so that it cannot undo them.
  Layers::ResetCollisionMatrix();
  for (auto [a, b] : ignoredLayerPairs) Layers::SetIgnoreCollision(a, b, true);
  Layers::SetGravity(gravity);
  Time::SetFixedDeltaTime(fixedTimestep);
  Time::SetMaximumDeltaTime(maximumDeltaTime);
}

}  // namespace engine
