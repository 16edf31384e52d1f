// The game's music, made at start-up instead of loaded from a file: a calm pentatonic tune of
// soft bell-like notes over a low triangle bass, twelve seconds that loop without a seam.
//
// Design note. The tune plays looped for as long as a menu or a level wants music, so the loop
// point must be inaudible: a note that still rings at the end of the loop wraps round and rings on
// at its start, so the sound is as continuous across the seam as anywhere else. Every note starts
// and ends with a gentle envelope, so no sample jumps (a jump is heard as a click).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform::desktop {

inline constexpr double kMelodyBeatSeconds = 0.75;  // 80 beats a minute
inline constexpr int kMelodyBeats = 16;             // four bars of four
// The length of the loop.
inline constexpr double kMelodySeconds = kMelodyBeatSeconds * kMelodyBeats;
// The loudest sample, as a fraction of full scale: music sits quietly under play.
inline constexpr float kMelodyPeak = 0.3f;

namespace detail {

// One note of the tune: when it starts and how long it is held, in beats, and its MIDI pitch.
struct MelodyNote {
  double beat;
  double beats;
  int pitch;
};

// The tune, in C major pentatonic (C D E G A) only, so no two notes ever clash.
inline constexpr MelodyNote kTune[] = {
    {0, 1, 76},  {1, 0.5, 74}, {1.5, 0.5, 72}, {2, 1, 69},   {3, 1, 67},     {4, 1, 69},
    {5, 1, 72},  {6, 2, 74},   {8, 1, 74},     {9, 0.5, 72}, {9.5, 0.5, 69}, {10, 1, 67},
    {11, 1, 64}, {12, 1, 67},  {13, 1, 69},    {14, 2, 72},
};
// One low note a bar under the tune.
inline constexpr MelodyNote kBass[] = {{0, 4, 48}, {4, 4, 45}, {8, 4, 43}, {12, 4, 48}};

// The frequency in hertz of a MIDI pitch (69 is the A at 440 Hz).
inline double pitchFrequency(int pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// The shape of a note's loudness over its life: a short rise, a slow exponential fall, and a
// final fade to silence over the last `fadeSeconds`, so that it ends on zero.
inline double envelope(double t, double attackSeconds, double decaySeconds, double lifeSeconds,
                       double fadeSeconds) {
  if (t < 0.0 || t >= lifeSeconds) return 0.0;
  double level = t < attackSeconds ? t / attackSeconds : 1.0;
  level *= std::exp(-t / decaySeconds);
  const double untilEnd = lifeSeconds - t;
  if (untilEnd < fadeSeconds) level *= untilEnd / fadeSeconds;
  return level;
}

// Adds one voice of a note into the mono loop, wrapping past the end round to the start.
template <class Wave>
void addNote(std::vector<double>& loop, int sampleRate, double startSeconds, double lifeSeconds,
             double amplitude, double attackSeconds, double decaySeconds, Wave wave) {
  const std::size_t length = loop.size();
  const auto start = static_cast<std::size_t>(std::llround(startSeconds * sampleRate));
  const auto samples = static_cast<std::size_t>(lifeSeconds * sampleRate);
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double level = envelope(t, attackSeconds, decaySeconds, lifeSeconds, 0.2);
    loop[(start + i) % length] += amplitude * level * wave(t);
  }
}

}  // namespace detail

// The tune as interleaved samples in [-1, 1] for `channels` channels at `sampleRate` samples a
// second, exactly kMelodySeconds long; every channel carries the same signal.
inline std::vector<float> synthesizeMelody(int sampleRate, int channels) {
  constexpr double kTwoPi = 6.283185307179586;
  sampleRate = std::max(sampleRate, 1);
  channels = std::max(channels, 1);
  std::vector<double> loop(static_cast<std::size_t>(std::llround(kMelodySeconds * sampleRate)),
                           0.0);
  for (const auto& note : detail::kTune) {
    const double frequency = detail::pitchFrequency(note.pitch);
    // A sine with a little of its octave sounds like a soft bell; it rings on past its beat.
    const auto bell = [frequency](double t) {
      return std::sin(kTwoPi * frequency * t) + 0.2 * std::sin(2.0 * kTwoPi * frequency * t);
    };
    const double start = note.beat * kMelodyBeatSeconds;
    const double life = note.beats * kMelodyBeatSeconds + 1.2;
    detail::addNote(loop, sampleRate, start, life, 1.0, 0.015, 0.9, bell);
    // A quiet echo a dotted eighth later gives the room some air.
    detail::addNote(loop, sampleRate, start + 0.5625, life, 0.25, 0.015, 0.9, bell);
  }
  for (const auto& note : detail::kBass) {
    const double frequency = detail::pitchFrequency(note.pitch);
    const auto triangle = [frequency](double t) {
      const double phase = frequency * t - std::floor(frequency * t);
      return 4.0 * std::abs(phase - 0.5) - 1.0;
    };
    detail::addNote(loop, sampleRate, note.beat * kMelodyBeatSeconds,
                    note.beats * kMelodyBeatSeconds + 0.4, 0.45, 0.08, 2.5, triangle);
  }

  double peak = 0.0;
  for (double sample : loop) peak = std::max(peak, std::abs(sample));
  const double gain = peak > 0.0 ? kMelodyPeak / peak : 0.0;
  std::vector<float> samples(loop.size() * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < loop.size(); ++i) {
    for (int channel = 0; channel < channels; ++channel) {
      samples[i * channels + channel] = static_cast<float>(loop[i] * gain);
    }
  }
  return samples;
}

}  // namespace platform::desktop
