/*
 * Synthesizes single notes and drum hits sample by sample, each into its own buffer. Pitched
 * voices shape sines with Adsr or an exponential decay, and Pluck recirculates noise through a
 * short delay line instead. Snare, HiHat and Cymbal are NoiseBurst with a further high-pass, Snare
 * adding a DampedTone. Voices with noise advance the caller's Rng by an amount that depends on
 * their length or pitch, so changing one note alters the noise of later ones sharing that Rng.
 */
#include "tools/soundgen/Instruments.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kTau = 2 * M_PI;

// Attack, decay to sustain, release at the end of the note.
double Adsr(double t, double length, double a, double d, double s, double r) {
  double level;
  if (t < a)
    level = t / a;
  else if (t < a + d)
    level = 1 - (1 - s) * (t - a) / d;
  else
    level = s;
  // Release scales whatever level the note has reached, so a note too short for its full decay
  // still ends at zero. A 0.16 s Brass note starts releasing at 0.04 s, mid-decay: at 0.1 s the
  // level 0.88 is halved to 0.44.
  if (t > length - r) level *= std::max(0.0, (length - t) / r);
  return level;
}

}  // namespace

SampleBuffer Instruments::Pluck(int rate, double hz, double seconds, Rng& rng, double brightness) {
  SampleBuffer out(rate, seconds);
  // The delay line holds one period in whole samples: 440 Hz at a rate of 44100 gives 100. At
  // least 2 are needed so that a sample has a distinct neighbour to average with.
  const size_t period = std::max<size_t>(2, static_cast<size_t>(rate / hz + 0.5));
  std::vector<float> line(period);
  // A softened noise burst sets the string's tone: darker with less brightness.
  float prev = 0;
  for (auto& v : line) {
    const float n = rng.Noise();
    // One-pole smoothing: brightness 1 passes the noise unchanged, and values near 0 leave little
    // of it.
    v = prev = static_cast<float>(prev + brightness * (n - prev));
  }
  size_t at = 0;
  const float loss = 0.4985f;
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t next = (at + 1) % period;
    const float y = line[at];
    // Averaging neighbours wears down high harmonics first. The two weights sum to 0.997, so even
    // the lowest content fades; a sum above 1 would let the string grow.
    line[at] = (y + line[next]) * loss;
    out[i] = y;
    at = next;
  }
  // The noise start is a click above a few kHz; a gentle low-pass keeps the pluck round.
  out.LowPass(3500);
  out.FadeEdges(0.003, std::min(0.05, seconds / 4));
  return out;
}

SampleBuffer Instruments::Pad(int rate, double hz, double seconds) {
  SampleBuffer out(rate, seconds);
  const double harmonics[4] = {1.0, 0.45, 0.22, 0.1};
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    for (int h = 0; h < 4; ++h) {
      const double f = hz * (h + 1);
      // Harmonics rise with h, so the first one over the limit ends the loop. The limit sits just
      // under half the rate, beyond which a partial would fold back as a wrong pitch.
      if (f > rate * 0.45) break;
      // The copies drift against each other: at 220 Hz they lie 1.32 Hz apart and beat at that
      // speed. The offset h staggers the beats of the harmonics.
      v += harmonics[h] * (std::sin(kTau * f * 1.003 * t) + std::sin(kTau * f * 0.997 * t + h));
    }
    // Attack and release shrink to a third of a short note, so together they don't outlast it.
    out[i] = static_cast<float>(0.3 * v * Adsr(t, seconds, std::min(0.6, seconds / 3), 0.3, 0.85, std::min(0.8, seconds / 3)));
  }
  return out;
}

SampleBuffer Instruments::Bass(int rate, double hz, double seconds) {
  SampleBuffer out(rate, seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double p = kTau * hz * t;
    const double v = std::sin(p) + 0.3 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
    // The three weights sum to 1.42, so the output stays within 0.86.
    out[i] = static_cast<float>(0.6 * v * Adsr(t, seconds, 0.006, 0.25, 0.55, 0.05));
  }
  return out;
}

SampleBuffer Instruments::Lead(int rate, double hz, double seconds) {
  SampleBuffer out(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Vibrato begins at 0.15 s and reaches its full 0.4% at 0.35 s, so short notes stay straight.
    const double vibrato = 1 + 0.004 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.2)) * std::sin(kTau * 5.2 * t);
    phase += kTau * hz * vibrato / rate;
    double v = std::sin(phase) + std::sin(3 * phase) / 9 + std::sin(5 * phase) / 25;
    // Once the fifth harmonic would pass the limit, the plain sine replaces the whole mix.
    if (hz * 5 > rate * 0.45) v = std::sin(phase);
    out[i] = static_cast<float>(0.5 * v * Adsr(t, seconds, 0.02, 0.12, 0.7, 0.08));
  }
  return out;
}

SampleBuffer Instruments::Brass(int rate, double hz, double seconds) {
  SampleBuffer out(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double vibrato = 1 + 0.005 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.3)) * std::sin(kTau * 5.5 * t);
    phase += kTau * hz * vibrato / rate;
    // The horn opens: upper harmonics come in over the first 80 ms.
    const double open = std::min(1.0, t / 0.08);
    double v = 0;
    for (int h = 1; h <= 8; ++h) {
      if (hz * h > rate * 0.45) break;
      // The exponent grows with h, so higher harmonics enter later: at 20 ms open is 0.25, which
      // gives the second 0.5 and the fifth 0.06. The first has exponent 0 and is there from the
      // start.
      v += std::sin(h * phase) / h * std::pow(open, 0.5 * (h - 1));
    }
    out[i] = static_cast<float>(0.45 * v * Adsr(t, seconds, 0.03, 0.15, 0.75, 0.12));
  }
  return out;
}

SampleBuffer Instruments::Blip(int rate, double hz, double toHz, double seconds) {
  SampleBuffer out(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = toHz + (hz - toHz) * std::exp(-t / 0.012);
    phase += kTau * f / rate;
    double v = std::sin(phase) + std::sin(3 * phase) / 5;
    // The decay constant follows the length, leaving about 6% at the end for FadeEdges to take to
    // silence.
    out[i] = static_cast<float>(0.6 * v * std::min(1.0, t / 0.003) * std::exp(-t / (seconds * 0.35)));
  }
  out.FadeEdges(0, 0.01);
  return out;
}

SampleBuffer Instruments::Kick(int rate, double punch) {
  SampleBuffer out(rate, 0.35);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // With punch 1 the pitch drops from 140 Hz towards 45 Hz; with 0 it stays at 45 Hz.
    const double f = 45 + 95 * punch * std::exp(-t / 0.035);
    phase += kTau * f / rate;
    out[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.11) * std::min(1.0, t / 0.001));
  }
  out.FadeEdges(0, 0.02);
  return out;
}

SampleBuffer Instruments::Snare(int rate, Rng& rng) {
  SampleBuffer noise = NoiseBurst(rate, rng, 0.2, 5000, 0.05);
  noise.HighPass(900);
  SampleBuffer body = DampedTone(rate, 200, 180, 0.12, 0.03);
  noise.Mix(body, 0, 0.8f);
  return noise;
}

SampleBuffer Instruments::HiHat(int rate, Rng& rng, double seconds) {
  SampleBuffer out = NoiseBurst(rate, rng, seconds, 9000, seconds / 3);
  out.HighPass(6000);
  return out;
}

SampleBuffer Instruments::Cymbal(int rate, Rng& rng, double seconds) {
  SampleBuffer out = NoiseBurst(rate, rng, seconds, 9500, seconds / 3.5);
  out.HighPass(3500);
  return out;
}

SampleBuffer Instruments::DampedTone(int rate, double hz, double endHz, double seconds, double decay) {
  SampleBuffer out(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Pitch slides by the note's length, loudness by `decay`. A 90 to 48 Hz tone of 0.3 s is at
    // about 63 Hz after 0.1 s, so with a short decay it has mostly faded before it nears endHz.
    const double f = endHz + (hz - endHz) * std::exp(-t / (seconds / 3));
    phase += kTau * f / rate;
    out[i] = static_cast<float>(std::sin(phase) * std::exp(-t / decay) * std::min(1.0, t / 0.0005));
  }
  out.FadeEdges(0, std::min(0.01, seconds / 4));
  return out;
}

SampleBuffer Instruments::NoiseBurst(int rate, Rng& rng, double seconds, double cutoff, double decay) {
  SampleBuffer out(rate, seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] = static_cast<float>(rng.Noise() * std::exp(-t / decay));
  }
  out.LowPass(cutoff);
  // The quarter-length cap keeps the fade from swallowing tiny grains: a 4 ms burst fades over 1
  // ms.
  out.FadeEdges(0.0005, std::min(0.01, seconds / 4));
  return out;
}

}  // namespace soundgen
