/*
 * Picks a music set in two steps: the active configuration gives the scene's music, then Choose
 * searches its sets for the mood.
 */
#include "game/audio/ConfiguredMusic.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/audio/MusicConfigurations.h"

std::shared_ptr<ConfiguredAudioClipsAdvanced> ConfiguredMusic::GetAudioClipsByPlayType(
    ConfiguredAudioClipsAdvanced::EMusicPhilter philter, const std::string& sceneName) {
  MusicConfigurations* config = MusicConfigurations::m_musicConfigurations.Get();
  if (!config) {
    engine::Log::Error("No music configuration found");
    return nullptr;
  }
  return config->MusicForScene(sceneName).Choose(philter);
}

std::shared_ptr<ConfiguredAudioClipsAdvanced> ConfiguredMusic::Choose(
    ConfiguredAudioClipsAdvanced::EMusicPhilter philter) const {
  using P = ConfiguredAudioClipsAdvanced::EMusicPhilter;
  // List order decides: an All set placed before a ForIdle set wins even when ForIdle is asked
  // for. Null entries are skipped.
  for (const auto& set : musicAudioClips)
    if (set && (set->musicPhilter == philter || set->musicPhilter == P::All || philter == P::All)) return set;
  // Keeps the random pick below from drawing out of an empty range.
  if (musicAudioClips.empty()) return nullptr;
  return musicAudioClips[engine::Random::Range(0, static_cast<int>(musicAudioClips.size()))];
}
