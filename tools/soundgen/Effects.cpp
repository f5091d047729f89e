#include "tools/soundgen/Effects.h"

#include <cmath>

#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Rng.h"

namespace soundgen {

SampleBuffer Effects::Crunch(int rate, uint64_t seed) {
  Rng rng(seed);
  SampleBuffer out(rate, 0.7);
  out.Mix(Instruments::DampedTone(rate, rng.Range(95, 120), 38, 0.35, 0.09), 0, 0.9f);
  out.Mix(Instruments::NoiseBurst(rate, rng, 0.45, 1800, 0.12), 0, 0.55f);
  // Splinters: short noise grains, thick at first and thinning out.
  for (int i = 0; i < 40; ++i) {
    const double at = 0.4 * std::pow(rng.Unit(), 2.0);
    const double length = rng.Range(0.004, 0.018);
    out.Mix(Instruments::NoiseBurst(rate, rng, length, rng.Range(2500, 6000), length / 2), at,
            static_cast<float>(rng.Range(0.2, 0.6) * (1 - at)));
  }
  // Knocks of the pieces.
  for (int i = 0; i < 5; ++i) {
    const double hz = rng.Range(260, 820);
    out.Mix(Instruments::DampedTone(rate, hz, hz * 0.9, 0.12, 0.025), rng.Range(0.02, 0.35),
            static_cast<float>(rng.Range(0.15, 0.35)));
  }
  out.FadeEdges(0, 0.1);
  out.Normalize(0.9f);
  return out;
}

SampleBuffer Effects::Shatter(int rate, uint64_t seed) {
  Rng rng(seed);
  SampleBuffer out(rate, 0.8);
  SampleBuffer crack = Instruments::NoiseBurst(rate, rng, 0.08, 8000, 0.02);
  crack.HighPass(1500);
  out.Mix(crack, 0, 0.9f);
  out.Mix(Instruments::DampedTone(rate, 140, 70, 0.15, 0.04), 0, 0.4f);
  for (int i = 0; i < 45; ++i) {
    const double at = 0.6 * std::pow(rng.Unit(), 1.8);
    const double hz = rng.Range(2200, 7500);
    out.Mix(Instruments::DampedTone(rate, hz, hz, 0.12, rng.Range(0.012, 0.045)), at,
            static_cast<float>(rng.Range(0.1, 0.35) * (1 - at)));
  }
  SampleBuffer sparkle = Instruments::NoiseBurst(rate, rng, 0.6, 9000, 0.12);
  sparkle.HighPass(4000);
  out.Mix(sparkle, 0.01, 0.25f);
  out.FadeEdges(0, 0.15);
  out.Normalize(0.85f);
  return out;
}

SampleBuffer Effects::Thud(int rate, uint64_t seed, double pitch) {
  Rng rng(seed);
  SampleBuffer out(rate, 0.3);
  out.Mix(Instruments::DampedTone(rate, 90 * pitch, 48 * pitch, 0.3, 0.07), 0, 1.0f);
  out.Mix(Instruments::NoiseBurst(rate, rng, 0.05, 1200 * pitch, 0.012), 0, 0.6f);
  out.Mix(Instruments::DampedTone(rate, 320 * pitch, 260 * pitch, 0.06, 0.012), 0, 0.25f);
  out.FadeEdges(0, 0.05);
  out.Normalize(0.9f);
  return out;
}

SampleBuffer Effects::PickUp(int rate, double rootHz) {
  SampleBuffer out(rate, 0.22);
  out.Mix(Instruments::Blip(rate, rootHz * 0.9, rootHz, 0.08), 0, 0.8f);
  out.Mix(Instruments::Blip(rate, rootHz * 1.4, rootHz * 1.5, 0.14), 0.07, 0.9f);  // a fifth up
  out.Normalize(0.8f);
  return out;
}

SampleBuffer Effects::Fanfare(int rate) {
  Rng rng(77);
  SampleBuffer out(rate, 2.8);
  // G4 C5 E5, then the C major chord with the G above, held.
  const double lead[3] = {67, 72, 76};
  for (int i = 0; i < 3; ++i)
    out.Mix(Instruments::Brass(rate, Instruments::MidiToHz(lead[i]), 0.16), 0.13 * i, 0.6f);
  const double chord[4] = {60, 64, 67, 72};
  for (double n : chord) out.Mix(Instruments::Brass(rate, Instruments::MidiToHz(n), 2.2), 0.4, 0.35f);
  out.Mix(Instruments::Brass(rate, Instruments::MidiToHz(79), 2.1), 0.45, 0.3f);
  out.Mix(Instruments::DampedTone(rate, Instruments::MidiToHz(36) * 1.5, Instruments::MidiToHz(36), 0.8, 0.25), 0.4,
          0.5f);
  out.Mix(Instruments::Cymbal(rate, rng, 2.2), 0.4, 0.1f);
  out.Reverb(0.25f, 0.7f);
  out.FadeEdges(0, 0.4);
  out.SoftClip();
  out.Normalize(0.85f);
  return out;
}

}  // namespace soundgen
