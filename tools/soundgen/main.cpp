// serpent_soundgen: synthesises the game's sounds and writes them to assets/sounds.
//
//   serpent_soundgen [--out DIR] [--music-wav]
//
// --music-wav also writes each track as WAV, as synthesised, to compare by ear with the Ogg.
// Effects are mono 22050 Hz WAV; the three music tracks are mono 22050 Hz Ogg Vorbis from the
// reference encoder (libvorbisenc), each decoded again through the game's own clip loader and
// compared with what was synthesised, so a bad file fails here rather than in the game. Every
// run writes the same bytes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "tools/soundgen/Effects.h"
#include "tools/soundgen/MusicComposer.h"
#include "tools/soundgen/VorbisEncoder.h"
#include "tools/soundgen/WavFile.h"

using namespace soundgen;

namespace {

constexpr int kRate = 22050;

bool WriteEffect(const std::filesystem::path& dir, const std::string& name, const SampleBuffer& sound) {
  const auto path = dir / (name + ".wav");
  if (!WavFile::Write(path.string(), sound)) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%-28s %5.2f s  %7zu bytes\n", path.filename().string().c_str(), sound.seconds(),
              static_cast<size_t>(std::filesystem::file_size(path)));
  return true;
}

// Decodes the file again as the game does and measures it against the synthesised samples.
bool CheckOgg(const std::vector<uint8_t>& bytes, const std::vector<float>& original, const std::string& name) {
  std::string error;
  const auto clip = engine::AudioClip::TryLoadFromMemory(bytes.data(), bytes.size(), name + ".ogg", error);
  if (!clip) {
    std::fprintf(stderr, "soundgen: %s does not decode: %s\n", name.c_str(), error.c_str());
    return false;
  }
  const std::vector<int16_t> reference = WavFile::ToPcm16(original);
  const std::vector<int16_t>& decoded = clip->data();
  double signal = 0, noise = 0;
  for (size_t i = 0; i < decoded.size() && i < reference.size(); ++i) {
    const double a = reference[i], b = decoded[i];
    signal += a * a;
    noise += (a - b) * (a - b);
  }
  const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
  // A perceptual coder does not keep the waveform exactly; 15 dB still means the right music
  // in the right place, where a misaligned or broken stream comes out near 0 dB.
  const bool ok = clip->channels() == 1 && clip->frequency() == kRate &&
                  static_cast<size_t>(clip->samples()) == reference.size() && snr > 15;
  std::printf("  decoded: %d frames (want %zu), %.1f dB signal to noise%s\n", clip->samples(), reference.size(), snr,
              ok ? "" : "  <-- FAILED");
  return ok;
}

bool WriteMusic(const std::filesystem::path& dir, const TrackPlan& plan, bool alsoWav) {
  const SampleBuffer track = MusicComposer::Compose(kRate, plan);
  if (alsoWav && !WavFile::Write((dir / (plan.name + ".wav")).string(), track)) return false;
  std::string error;
  const std::vector<uint8_t> ogg = VorbisEncoder(0.5f).EncodeMono(track.samples(), kRate, error);
  if (ogg.empty()) {
    std::fprintf(stderr, "soundgen: %s: %s\n", plan.name.c_str(), error.c_str());
    return false;
  }
  const auto path = dir / (plan.name + ".ogg");
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
  if (!out) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  out.close();
  std::printf("%-28s %5.2f s  %7zu bytes\n", path.filename().string().c_str(), track.seconds(), ogg.size());
  return CheckOgg(ogg, track.samples(), plan.name);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = SOUNDGEN_DEFAULT_OUT;
  bool musicWav = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--music-wav") == 0) {
      musicWav = true;
    } else {
      std::fprintf(stderr, "usage: serpent_soundgen [--out DIR] [--music-wav]\n");
      return 2;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);

  bool ok = true;
  ok &= WriteEffect(out, "destruction_crunch_1", Effects::Crunch(kRate, 11));
  ok &= WriteEffect(out, "destruction_crunch_2", Effects::Crunch(kRate, 12));
  ok &= WriteEffect(out, "destruction_shatter_1", Effects::Shatter(kRate, 21));
  ok &= WriteEffect(out, "destruction_shatter_2", Effects::Shatter(kRate, 22));
  ok &= WriteEffect(out, "hit_thud_1", Effects::Thud(kRate, 31, 1.0));
  ok &= WriteEffect(out, "hit_thud_2", Effects::Thud(kRate, 32, 0.85));
  ok &= WriteEffect(out, "hit_thud_3", Effects::Thud(kRate, 33, 1.2));
  ok &= WriteEffect(out, "pickup_blip_1", Effects::PickUp(kRate, 1046.5));  // C6
  ok &= WriteEffect(out, "pickup_blip_2", Effects::PickUp(kRate, 1174.7));  // D6
  ok &= WriteEffect(out, "finish_fanfare", Effects::Fanfare(kRate));
  ok &= WriteEffect(out, "wall_scrape_1", Effects::Scrape(kRate, 41));
  ok &= WriteEffect(out, "wall_scrape_2", Effects::Scrape(kRate, 42));
  ok &= WriteEffect(out, "spear_stab", Effects::Spear(kRate, 51));
  ok &= WriteEffect(out, "size_thin", Effects::Swish(kRate, 61, true));
  ok &= WriteEffect(out, "size_fat", Effects::Swish(kRate, 62, false));
  ok &= WriteEffect(out, "finish_ding", Effects::Ding(kRate));
  ok &= WriteEffect(out, "lose_jingle", Effects::LoseJingle(kRate));
  ok &= WriteEffect(out, "ui_tap", Effects::Click(kRate));

  TrackPlan meadow;
  meadow.name = "music_meadow";  // calm: C major, I-vi-IV-V
  meadow.root = 60;
  meadow.bpm = 96;
  meadow.bars = 16;
  meadow.progression = {0, 5, 3, 4};
  meadow.seed = 101;
  meadow.arpStyle = 0;
  meadow.drumStyle = 0;
  meadow.swing = 0.12;
  TrackPlan canyon;
  canyon.name = "music_canyon";  // driving: A minor, i-VI-III-VII
  canyon.root = 57;
  canyon.minor = true;
  canyon.bpm = 112;
  canyon.bars = 20;
  canyon.progression = {0, 5, 2, 6};
  canyon.seed = 202;
  canyon.arpStyle = 1;
  canyon.drumStyle = 1;
  TrackPlan skyline;
  skyline.name = "music_skyline";  // bright: D major, I-V-vi-IV
  skyline.root = 62;
  skyline.bpm = 128;
  skyline.bars = 24;
  skyline.progression = {0, 4, 5, 3};
  skyline.seed = 303;
  skyline.arpStyle = 1;
  skyline.drumStyle = 2;
  for (const TrackPlan* plan : {&meadow, &canyon, &skyline}) ok &= WriteMusic(out, *plan, musicWav);
  return ok ? 0 : 1;
}
