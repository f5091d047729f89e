#include "tools/soundgen/MusicComposer.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/Instruments.h"
#include "tools/soundgen/Rng.h"

namespace soundgen {

namespace {

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Semitones above the tonic of scale degree `d` (any integer; octaves wrap).
int Degree(const TrackPlan& p, int d) {
  const int* scale = p.minor ? kMinor : kMajor;
  const int octave = static_cast<int>(std::floor(d / 7.0));
  return scale[((d % 7) + 7) % 7] + 12 * octave;
}

struct Note {
  int start;   // in eighths from the start of the motif
  int length;  // in eighths
  int degree;  // scale degree relative to the tonic, before fitting to the chord
};

// Two bars of melody: a rhythm from a few shapes, a contour walking the scale.
std::vector<Note> MakeMotif(Rng& rng) {
  static const std::vector<std::vector<std::pair<int, int>>> rhythms = {
      {{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 3}, {11, 1}, {12, 4}},
      {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 2}, {8, 2}, {10, 2}, {12, 3}},
      {{0, 3}, {3, 1}, {4, 2}, {6, 2}, {8, 1}, {9, 1}, {10, 2}, {12, 4}},
      {{0, 2}, {2, 2}, {4, 3}, {7, 1}, {8, 2}, {10, 1}, {11, 1}, {12, 4}},
  };
  const auto& rhythm = rhythms[static_cast<size_t>(rng.Int(0, static_cast<int>(rhythms.size())))];
  std::vector<Note> notes;
  int degree = rng.Int(2, 6);
  for (auto [start, length] : rhythm) {
    notes.push_back({start, length, degree});
    static const int steps[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
    degree = std::clamp(degree + steps[rng.Int(0, 9)], 0, 9);
  }
  // Phrases end home or on the fifth.
  notes.back().degree = rng.Unit() < 0.5 ? 7 : 4;
  return notes;
}

// The chord tone nearest to `degree` (chord root degree `chord`, triad).
int NearestChordTone(int degree, int chord) {
  int best = degree;
  int bestDistance = 99;
  for (int octave = -1; octave <= 2; ++octave)
    for (int t : {0, 2, 4}) {
      const int candidate = chord + t + 7 * octave;
      if (std::abs(candidate - degree) < bestDistance) {
        bestDistance = std::abs(candidate - degree);
        best = candidate;
      }
    }
  return best;
}

}  // namespace

SampleBuffer MusicComposer::Compose(int rate, const TrackPlan& p) {
  Rng rng(p.seed);
  const double beat = 60.0 / p.bpm;
  const double eighth = beat / 2;
  const double bar = 4 * beat;
  const double tail = 2.5;
  SampleBuffer dry(rate, p.bars * bar + tail);
  SampleBuffer wet(rate, p.bars * bar + tail);

  auto chordAt = [&](int b) { return b == p.bars - 1 ? 0 : p.progression[static_cast<size_t>(b) % p.progression.size()]; };
  auto offbeat = [&](int eighthIndex) { return (eighthIndex % 2) ? p.swing * eighth : 0.0; };
  auto hz = [&](int semitones) { return Instruments::MidiToHz(p.root + semitones); };

  const std::vector<Note> motifA = MakeMotif(rng);
  const std::vector<Note> motifB = MakeMotif(rng);

  for (int b = 0; b < p.bars; ++b) {
    const double t0 = b * bar;
    const int chord = chordAt(b);
    const bool last = b == p.bars - 1;
    const int tones[4] = {Degree(p, chord), Degree(p, chord + 2), Degree(p, chord + 4), Degree(p, chord) + 12};

    // Pad: the chord, an octave down, held over the bar (the last one rings out).
    for (int i = 0; i < 3; ++i) wet.Mix(Instruments::Pad(rate, hz(tones[i] - 12), last ? bar + tail : bar * 1.05), t0, 0.09f);

    // Arpeggio.
    if (!last) {
      const float arpGain = b < 2 ? 0.10f : 0.15f;
      if (p.arpStyle == 0) {
        static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int e = 0; e < 8; ++e)
          wet.Mix(Instruments::Pluck(rate, hz(tones[order[e]]), 0.7, rng, 0.35), t0 + e * eighth + offbeat(e), arpGain);
      } else {
        static const int order[16] = {0, 2, 1, 3, 0, 2, 1, 2, 0, 2, 1, 3, 2, 1, 3, 2};
        for (int s = 0; s < 16; ++s)
          wet.Mix(Instruments::Pluck(rate, hz(tones[order[s]] + 12), 0.4, rng, 0.3), t0 + s * eighth / 2,
                  arpGain * (s % 4 == 0 ? 0.9f : 0.6f));
      }
    }

    // Bass from the third bar.
    if (b >= 2) {
      const int rootNote = Degree(p, chord) - 24;
      const int fifth = Degree(p, chord + 4) - 24;
      if (last) {
        dry.Mix(Instruments::Bass(rate, hz(rootNote), bar + 1.0), t0, 0.3f);
      } else if (p.drumStyle == 0) {
        dry.Mix(Instruments::Bass(rate, hz(rootNote), 1.5 * beat), t0, 0.3f);
        dry.Mix(Instruments::Bass(rate, hz(rootNote), 0.5 * beat), t0 + 1.5 * beat + offbeat(3), 0.22f);
        dry.Mix(Instruments::Bass(rate, hz(rootNote), beat), t0 + 2 * beat, 0.28f);
        dry.Mix(Instruments::Bass(rate, hz(fifth), beat), t0 + 3 * beat, 0.24f);
      } else {
        static const int pattern[8] = {0, 0, 1, 0, 0, 2, 1, 0};  // root, fifth, octave
        for (int e = 0; e < 8; ++e) {
          const int n = pattern[e] == 0 ? rootNote : pattern[e] == 1 ? fifth : rootNote + 12;
          dry.Mix(Instruments::Bass(rate, hz(n), eighth * 0.9), t0 + e * eighth + offbeat(e), e % 2 ? 0.2f : 0.28f);
        }
      }
    }

    // Drums: hats from bar 3, the full kit from bar 5, one last hit on the final chord.
    if (last) {
      dry.Mix(Instruments::Kick(rate), t0, 0.5f);
      wet.Mix(Instruments::Cymbal(rate, rng, 2.5), t0, 0.12f);
    } else if (b >= 2) {
      const bool full = b >= 4;
      for (int e = 0; e < 8; ++e) {
        const double at = t0 + e * eighth + offbeat(e);
        dry.Mix(Instruments::HiHat(rate, rng, p.drumStyle == 2 && e % 2 ? 0.12 : 0.045), at,
                (e % 2 ? 0.05f : 0.07f) * (full ? 1.0f : 0.8f));
        if (!full) continue;
        const bool kick = p.drumStyle == 0 ? (e == 0 || e == 4 || (e == 5 && b % 2))
                          : p.drumStyle == 1 ? (e == 0 || e == 3 || e == 5)
                                             : (e % 2 == 0);
        if (kick) dry.Mix(Instruments::Kick(rate), at, 0.5f);
        if (e == 2 || e == 6) dry.Mix(Instruments::Snare(rate, rng), at, 0.2f);
      }
    }
  }

  // Melody: motif A over bars 5..12, motif B after, re-fitted to each bar's chord; rests on
  // the last two bars before the ending.
  for (int b = 4; b + 1 < p.bars - 1; b += 2) {
    const auto& motif = ((b - 4) / 8) % 2 ? motifB : motifA;
    for (const Note& n : motif) {
      const int barOfNote = b + n.start / 8;
      if (barOfNote >= p.bars - 2) continue;
      int degree = n.degree;
      // Strong beats sit on the chord.
      if (n.start % 4 == 0) degree = NearestChordTone(degree, chordAt(barOfNote));
      const double at = b * bar + n.start * eighth + offbeat(n.start);
      wet.Mix(Instruments::Lead(rate, hz(Degree(p, degree) + 12), n.length * eighth * 0.95), at, 0.17f);
    }
  }

  wet.Reverb(0.22f, 0.78f);
  dry.Mix(wet, 0, 1.0f);
  dry.HighPass(25);  // no rumble below the bass
  dry.SoftClip();
  dry.Normalize(0.85f);
  dry.FadeEdges(0.02, 1.5);
  return dry;
}

}  // namespace soundgen
