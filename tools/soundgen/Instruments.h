// The voices the music and the effects are built from. Each call renders one note or hit into
// a fresh buffer; frequencies in Hz, times in seconds. Anything random takes an Rng, so a note
// sounds the same on every run.
#pragma once

#include <cmath>

#include "tools/soundgen/Rng.h"
#include "tools/soundgen/SampleBuffer.h"

namespace soundgen {

class Instruments {
 public:
  static double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

  // Plucked string (Karplus-Strong): bright attack, natural decay.
  static SampleBuffer Pluck(int rate, double hz, double seconds, Rng& rng, double brightness = 0.5);
  // Soft organ-like pad: a few harmonics, two detuned copies, slow attack and release.
  static SampleBuffer Pad(int rate, double hz, double seconds);
  // Round bass: sine with a little second and third harmonic, plucked envelope.
  static SampleBuffer Bass(int rate, double hz, double seconds);
  // Flute-like lead: odd harmonics, delayed vibrato.
  static SampleBuffer Lead(int rate, double hz, double seconds);
  // Brass: harmonics that open up during the attack, vibrato on long notes.
  static SampleBuffer Brass(int rate, double hz, double seconds);
  // Square-ish chime with a short glide up from `hz` to `toHz`.
  static SampleBuffer Blip(int rate, double hz, double toHz, double seconds);

  // Drums.
  static SampleBuffer Kick(int rate, double punch = 1.0);
  static SampleBuffer Snare(int rate, Rng& rng);
  static SampleBuffer HiHat(int rate, Rng& rng, double seconds = 0.05);
  static SampleBuffer Cymbal(int rate, Rng& rng, double seconds);

  // Building blocks for impacts.
  // A damped sine that slides from hz to endHz, decaying with time constant `decay`.
  static SampleBuffer DampedTone(int rate, double hz, double endHz, double seconds, double decay);
  // Noise through a one-pole low-pass at `cutoff`, decaying with time constant `decay`.
  static SampleBuffer NoiseBurst(int rate, Rng& rng, double seconds, double cutoff, double decay);
};

}  // namespace soundgen
