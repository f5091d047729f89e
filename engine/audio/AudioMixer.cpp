/*
 * Keeps a mixer's groups in one flat list, with the tree held by parent pointers, and maps
 * parameter names to groups for volume control. Group names are unique and hold no slash, which
 * lets FindGroup tell names from paths. ReadMixer builds a mixer from JSON through the same public
 * methods, so a loaded mixer obeys the same rules as one built in code.
 */
#include "engine/data/AssetDatabase.h"
#include "engine/audio/AudioMixer.h"

#include <algorithm>

namespace engine {

// The master group goes in first, since master() returns the front of the list.
AudioMixer::AudioMixer() { groups_.push_back(std::make_shared<AudioMixerGroup>("Master", this, nullptr)); }

bool AudioMixer::Owns(const std::shared_ptr<AudioMixerGroup>& group) const {
  return group && std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name, std::shared_ptr<AudioMixerGroup> parent) {
  // A slash in a name would make FindGroup compare it with paths, so the group could not be found
  // by name.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  for (auto& g : groups_)
    if (g->name() == name) return nullptr;
  if (!parent) parent = master();
  if (!Owns(parent)) return nullptr;
  auto group = std::make_shared<AudioMixerGroup>(name, this, std::move(parent));
  groups_.push_back(group);
  return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& nameOrPath) const {
  const bool isPath = nameOrPath.find('/') != std::string::npos;
  for (auto& g : groups_)
    if ((isPath ? g->path() : g->name()) == nameOrPath) return g;
  return nullptr;
}

bool AudioMixer::ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group) {
  if (parameter.empty() || exposed_.count(parameter) || !Owns(group)) return false;
  // Keeps the present volume as the default for ClearFloat; Owns has already ruled out a null
  // group, so the other calls use it unchecked.
  exposed_[parameter] = {group, group->volumeDb()};
  return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> names;
  for (auto& [name, e] : exposed_) names.push_back(name);
  return names;
}

bool AudioMixer::SetFloat(const std::string& parameter, float dB) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  it->second.group->SetVolumeDb(dB);
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& dB) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  // Reads the group itself, so it gives the clamped value: after SetFloat with 30, dB is 20.
  dB = it->second.group->volumeDb();
  return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  it->second.group->SetVolumeDb(it->second.defaultDb);
  return true;
}

namespace {
// {"type": "AudioMixer", "groups": [{"name": "Music"}, {"name": "Drums", "parent": "Music", "volumeDb": -3}],
//  "exposed": {"Music": "Master/Music"}}
std::shared_ptr<Asset> ReadMixer(const DataValue& root, LoadContext&) {
  auto mixer = std::make_shared<AudioMixer>();
  for (const std::string& k : root.Keys())
    if (k != "type" && k != "name" && k != "groups" && k != "exposed")
      root[k].Fail("unknown key \"" + k + "\" in a mixer (expected groups, exposed)");
  if (root.Has("name")) mixer->SetName(root["name"].AsString());
  DataValue groups = root["groups"];
  if (!groups.isNull() && !groups.isArray()) groups.Expected("an array of groups {name, parent}");
  for (size_t i = 0; i < groups.size(); ++i) {
    DataValue g = groups[i];
    std::string name = g.Required("name").AsString();
    std::shared_ptr<AudioMixerGroup> parent;
    if (g.Has("parent")) {
      // Only groups added so far can be found, so a parent listed later in the array fails here.
      parent = mixer->FindGroup(g["parent"].AsString());
      if (!parent) g["parent"].Fail("no group \"" + g["parent"].AsString() + "\" (list parents first)");
    }
    auto group = mixer->AddGroup(name, parent);
    if (!group) g["name"].Fail("the group \"" + name + "\" is empty or taken");
    if (g.Has("volumeDb")) group->SetVolumeDb(g["volumeDb"].AsFloat());
  }
  // Parameters come after the groups so that volumeDb is already applied: a group at -3 gets -3 as
  // its ClearFloat default.
  DataValue exposed = root["exposed"];
  if (!exposed.isNull() && !exposed.isObject()) exposed.Expected("an object of parameter: group");
  for (const std::string& p : exposed.Keys()) {
    auto group = mixer->FindGroup(exposed[p].AsString());
    if (!group) exposed[p].Fail("no group \"" + exposed[p].AsString() + "\"");
    if (!mixer->ExposeVolume(p, group)) exposed[p].Fail("the parameter \"" + p + "\" is taken");
  }
  return mixer;
}
struct RegisterMixerType {
  // Runs during static initialisation, so RegisterJsonType has to work that early.
  RegisterMixerType() { AssetDatabase::RegisterJsonType("AudioMixer", ReadMixer); }
} registerMixerType;
}  // namespace

}  // namespace engine
