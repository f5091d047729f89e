/*
 * Renders each effect by layering short tones and noise bursts from Instruments into one buffer,
 * then fading its edges and normalizing. Start times and lengths are in seconds, and the gains
 * given to Mix set the balance between layers. Swish differs: it computes its samples directly.
 * Where a seed is taken, one Rng feeds the whole effect in sequence, so adding or moving a draw
 * changes everything drawn after it.
 */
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
    // Squaring the draw crowds the grains towards the start: 0.5 gives 0.1 s, not 0.2 s. The
    // latest start is about 0.4 s, so the factor (1 - at) below stays at 0.6 or more.
    const double at = 0.4 * std::pow(rng.Unit(), 2.0);
    const double length = rng.Range(0.004, 0.018);
    out.Mix(Instruments::NoiseBurst(rate, rng, length, rng.Range(2500, 6000), length / 2), at,
            static_cast<float>(rng.Range(0.2, 0.6) * (1 - at)));
  }
  // Knocks of the pieces.
  for (int i = 0; i < 5; ++i) {
    // Drawn once and kept, because the end pitch is 90% of this same value.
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
  // The burst is low-passed at 8000 Hz inside NoiseBurst, so the high-pass after it leaves a band
  // from about 1500 Hz up to there.
  SampleBuffer crack = Instruments::NoiseBurst(rate, rng, 0.08, 8000, 0.02);
  crack.HighPass(1500);
  out.Mix(crack, 0, 0.9f);
  out.Mix(Instruments::DampedTone(rate, 140, 70, 0.15, 0.04), 0, 0.4f);
  for (int i = 0; i < 45; ++i) {
    const double at = 0.6 * std::pow(rng.Unit(), 1.8);
    const double hz = rng.Range(2200, 7500);
    // Start and end pitch are equal, so a ping rings without sliding. The latest can start near
    // 0.6 s and lasts 0.12 s, which fits the 0.8 s buffer.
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

// Pitch scales the frequencies but not the times, so a variant sounds higher or lower at the same
// length: 1.2 turns the 90 to 48 Hz slide into 108 to 57.6 Hz. The seed affects only the noise
// layer.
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
  // Starts 10 ms before the first blip ends, so the two notes join without a gap, and ends at 0.21
  // s, inside the 0.22 s buffer.
  out.Mix(Instruments::Blip(rate, rootHz * 1.4, rootHz * 1.5, 0.14), 0.07, 0.9f);  // a fifth up
  out.Normalize(0.8f);
  return out;
}

SampleBuffer Effects::Fanfare(int rate) {
  // The seed is fixed because only the cymbal draws from it.
  Rng rng(77);
  SampleBuffer out(rate, 2.8);
  // G4 C5 E5, then the C major chord with the G above, held.
  const double lead[3] = {67, 72, 76};
  // Notes start 0.13 s apart but last 0.16 s, so they overlap slightly; the third ends at 0.42 s,
  // just after the chord enters at 0.4 s.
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

SampleBuffer Effects::Scrape(int rate, uint64_t seed) {
  Rng rng(seed);
  SampleBuffer out(rate, 0.42);
  // Grains of noise at a nervous, uneven rate: the snake's scales catching on the edge.
  double at = 0;
  // The smallest step is 6 ms, so the loop ends after about 60 grains at most. Steps are mostly
  // shorter than grains, which makes them overlap. Stopping at 0.36 s keeps the gain factor (1 -
  // at * 1.6) above 0.42 and lets a 35 ms grain finish before 0.42 s.
  while (at < 0.36) {
    const double length = rng.Range(0.012, 0.035);
    SampleBuffer grain = Instruments::NoiseBurst(rate, rng, length, rng.Range(1800, 4200), length * 0.6);
    grain.HighPass(600);
    out.Mix(grain, at, static_cast<float>(rng.Range(0.4, 1.0) * (1 - at * 1.6)));
    at += rng.Range(0.006, 0.022);
  }
  // A faint squeal under the grit.
  out.Mix(Instruments::DampedTone(rate, 1450, 1250, 0.35, 0.12), 0, 0.12f);
  out.FadeEdges(0.004, 0.08);
  out.Normalize(0.85f);
  return out;
}

SampleBuffer Effects::Spear(int rate, uint64_t seed) {
  Rng rng(seed);
  SampleBuffer out(rate, 0.9);
  SampleBuffer hit = Instruments::NoiseBurst(rate, rng, 0.05, 6000, 0.01);
  out.Mix(hit, 0, 0.8f);
  out.Mix(Instruments::DampedTone(rate, 160, 70, 0.25, 0.06), 0, 0.9f);
  // Inharmonic partials of a struck blade.
  const double partials[4] = {1320, 2061, 2967, 4210};
  // Higher partials are quieter and die sooner: decay falls from 0.32 s to 0.17 s and gain from
  // 0.3 to about 0.11.
  for (int i = 0; i < 4; ++i)
    out.Mix(Instruments::DampedTone(rate, partials[i], partials[i] * 0.998, 0.85, 0.32 - 0.05 * i), 0.004,
            0.3f / (1 + i * 0.6f));
  out.Reverb(0.2f, 0.5f);
  out.FadeEdges(0, 0.2);
  out.Normalize(0.9f);
  return out;
}

SampleBuffer Effects::Swish(int rate, uint64_t seed, bool up) {
  Rng rng(seed);
  const double seconds = up ? 0.22 : 0.28;
  SampleBuffer out(rate, seconds);
  constexpr double kTau = 6.283185307179586;
  double phase = 0, low = 0, low2 = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double k = t / seconds;
    // Air through a low-pass whose cut-off slides with the pitch.
    const double cutoff = up ? 700 + 4200 * k : 3200 - 2600 * k;
    // Coefficient of a one-pole low-pass, recomputed for each sample because the cut-off moves:
    // 700 to 4900 Hz going up, 3200 to 600 Hz going down. Two such stages in a row give a steeper
    // roll-off.
    const double a = 1 - std::exp(-kTau * cutoff / rate);
    low += a * (rng.Noise() - low);
    low2 += a * (low - low2);
    const double hz = up ? 260 * std::pow(3.2, k) : 420 * std::pow(0.32, k);
    // Phase is summed step by step since the pitch changes; multiplying the current pitch by t
    // would bend it wrongly. It runs from 260 to 832 Hz going up and from 420 to about 134 Hz
    // going down.
    phase += kTau * hz / rate;
    const double body = std::sin(phase) * (up ? 0.35 : 0.7);
    // The half sine is spent at k = 1 / 1.15, about 0.87 of the length. The min holds it there, as
    // otherwise the sine would go negative.
    const double envelope = std::sin(3.14159265 * std::min(1.0, k * 1.15)) * (up ? 1.0 : std::exp(-k * 1.5));
    out[i] = static_cast<float>((low2 * 1.6 + body) * std::max(0.0, envelope));
  }
  out.FadeEdges(0.005, 0.03);
  out.Normalize(0.8f);
  return out;
}

SampleBuffer Effects::Ding(int rate) {
  SampleBuffer out(rate, 0.32);
  // Note 95 below lies seven semitones, a fifth, above this one and decays faster, so the ding
  // starts bright and ends on note 88.
  out.Mix(Instruments::DampedTone(rate, Instruments::MidiToHz(88), Instruments::MidiToHz(88), 0.3, 0.08), 0, 0.7f);
  out.Mix(Instruments::DampedTone(rate, Instruments::MidiToHz(95), Instruments::MidiToHz(95), 0.3, 0.05), 0, 0.35f);
  out.Mix(Instruments::Blip(rate, Instruments::MidiToHz(83), Instruments::MidiToHz(88), 0.06), 0, 0.3f);
  out.FadeEdges(0.002, 0.05);
  out.Normalize(0.8f);
  return out;
}

SampleBuffer Effects::LoseJingle(int rate) {
  SampleBuffer out(rate, 2.0);
  // G4 F#4 F4, then E4 held and bent down: the usual "wah wah wah waah".
  const double notes[3] = {67, 66, 65};
  for (int i = 0; i < 3; ++i) out.Mix(Instruments::Brass(rate, Instruments::MidiToHz(notes[i]), 0.34), 0.36 * i, 0.6f);
  SampleBuffer last = Instruments::Brass(rate, Instruments::MidiToHz(64), 0.9);
  // Sag the held note by resampling it slower and slower.
  SampleBuffer bent(rate, 1.0);
  double pos = 0;
  for (size_t i = 0; i < bent.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const size_t j = static_cast<size_t>(pos);
    // Interpolation needs the sample after j as well, so reading stops one short of the end of the
    // source.
    if (j + 1 >= last.size()) break;
    const double f = pos - static_cast<double>(j);
    bent[i] = static_cast<float>(last[j] * (1 - f) + last[j + 1] * f);
    // Reading slower than one sample per sample lowers the pitch. The step sinks from 1.0 to 0.88
    // over 0.9 s, a drop of about two semitones.
    pos += 1.0 - 0.12 * std::min(1.0, t / 0.9);
  }
  out.Mix(bent, 1.08, 0.65f);
  out.Mix(Instruments::Bass(rate, Instruments::MidiToHz(40), 1.0), 1.08, 0.4f);
  out.Reverb(0.2f, 0.6f);
  out.FadeEdges(0, 0.3);
  out.SoftClip();
  out.Normalize(0.85f);
  return out;
}

SampleBuffer Effects::Click(int rate) {
  Rng rng(5);
  SampleBuffer out(rate, 0.07);
  out.Mix(Instruments::NoiseBurst(rate, rng, 0.012, 5000, 0.002), 0, 0.7f);
  out.Mix(Instruments::DampedTone(rate, 1900, 1500, 0.06, 0.012), 0, 0.6f);
  out.FadeEdges(0.001, 0.01);
  out.Normalize(0.7f);
  return out;
}

}  // namespace soundgen
