// A mixer: a tree of groups under one master group, and exposed parameters, each a name bound
// to one group's volume in decibels. Sources route into a group; what they play is scaled by
// that group's gain and by every group above it. Unlike other assets a mixer is live state:
// SetFloat changes it for every source that routes through it, from the next mixed frame on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Asset.h"

namespace engine {

class AudioMixer : public Asset {
 public:
  // A new mixer has one group, "Master".
  AudioMixer();

  const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }
  // A new group under `parent` (the master group when none). Null when the name is empty or
  // already taken, or the parent belongs to another mixer.
  std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
  // By name ("SFX") or by path from the master group ("Master/SFX"). Null when there is none.
  std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& nameOrPath) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  // Binds a parameter name to a group's volume. False when the name is empty or taken, or the
  // group is not one of this mixer's.
  bool ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group);
  std::vector<std::string> exposedParameters() const;

  // Sets an exposed volume, in dB (-80 and below is silence, +20 is the top). False, and
  // nothing changes, when no parameter has that name.
  bool SetFloat(const std::string& parameter, float dB);
  // False, and `dB` untouched, when no parameter has that name.
  bool GetFloat(const std::string& parameter, float& dB) const;
  // Back to the volume the group had when the parameter was exposed.
  bool ClearFloat(const std::string& parameter);

 private:
  struct Exposed {
    std::shared_ptr<AudioMixerGroup> group;
    float defaultDb = 0;
  };
  bool Owns(const std::shared_ptr<AudioMixerGroup>& group) const;

  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, Exposed> exposed_;
};

}  // namespace engine
