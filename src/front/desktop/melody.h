// The game's music, made at start-up instead of loaded from a file: a calm pentatonic tune of
// soft bell-like notes over a low triangle bass, seventy-two seconds in six sections of four bars
// before it comes round again, so that a player hears it go on rather than loop.
//
// Design note. The tune plays looped for as long as a menu or a level wants music, so the loop
// point must be inaudible: a note that still rings at the end of the loop wraps round and rings on
// at its start, so the sound is as continuous across the seam as anywhere else. Every note starts
// and ends with a gentle envelope, so no sample jumps (a jump is heard as a click). The sections
// are written as a score (the phrases of the tune and the bass by beat and pitch) and played in
// the order of kForm: a theme, its answer, the theme again ending higher with a ripple of broken
// chords under it, a high and slow middle, the answer climbing, and a falling close that leads
// back to the theme. Every pitch is in C major pentatonic (C D E G A), so no two notes ever clash.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <span>
#include <tuple>
#include <vector>

namespace platform::desktop {

inline constexpr double kMelodyBeatSeconds = 0.75;  // 80 beats a minute
inline constexpr int kMelodySectionBeats = 16;      // four bars of four
inline constexpr int kMelodySections = 6;
inline constexpr int kMelodyBeats = kMelodySectionBeats * kMelodySections;
// The length of the loop.
inline constexpr double kMelodySeconds = kMelodyBeatSeconds * kMelodyBeats;
// The loudest sample, as a fraction of full scale: music sits quietly under play.
inline constexpr float kMelodyPeak = 0.3f;

namespace detail {

// One note of the score: when it starts and how long it is held, in beats from the start of its
// section, and its MIDI pitch.
struct MelodyNote {
  double beat;
  double beats;
  int pitch;
};

// The theme (the tune's first four bars), high and stepping down to rest on C.
inline constexpr MelodyNote kTheme[] = {
    {0, 1, 76},  {1, 0.5, 74}, {1.5, 0.5, 72}, {2, 1, 69},   {3, 1, 67},     {4, 1, 69},
    {5, 1, 72},  {6, 2, 74},   {8, 1, 74},     {9, 0.5, 72}, {9.5, 0.5, 69}, {10, 1, 67},
    {11, 1, 64}, {12, 1, 67},  {13, 1, 69},    {14, 2, 72},
};
// Its answer, an octave lower in the middle, settling on the low C.
inline constexpr MelodyNote kAnswer[] = {
    {0, 1.5, 69}, {1.5, 0.5, 67}, {2, 1, 64},      {3, 1, 62},  {4, 2, 64},
    {6, 1, 67},   {7, 1, 69},     {8, 1, 72},      {9, 1, 69},  {10, 0.5, 67},
    {10.5, 0.5, 64}, {11, 1, 62}, {12, 3, 60},     {15, 1, 62},
};
// The theme again, its second half rising to end on the high G.
inline constexpr MelodyNote kThemeRising[] = {
    {0, 1, 76},  {1, 0.5, 74}, {1.5, 0.5, 72}, {2, 1, 69},   {3, 1, 67},     {4, 1, 69},
    {5, 1, 72},  {6, 2, 74},   {8, 1, 76},     {9, 0.5, 79}, {9.5, 0.5, 76}, {10, 1, 74},
    {11, 1, 72}, {12, 1, 74},  {13, 1, 76},    {14, 2, 79},
};
// The middle: few notes, high and long.
inline constexpr MelodyNote kMiddle[] = {
    {0, 2, 79}, {2, 2, 76}, {4, 3, 74}, {7, 1, 72}, {8, 2, 76}, {10, 2, 74}, {12, 3, 69}, {15, 1, 67},
};
// The answer climbing instead of settling.
inline constexpr MelodyNote kAnswerClimbing[] = {
    {0, 1.5, 69}, {1.5, 0.5, 72}, {2, 1, 74},     {3, 1, 76},  {4, 2, 74},
    {6, 1, 72},   {7, 1, 69},     {8, 1, 67},     {9, 1, 69},  {10, 0.5, 72},
    {10.5, 0.5, 74}, {11, 1, 76}, {12, 2, 74},    {14, 2, 72},
};
// The close, falling to the low C and turning upwards into the theme's first note.
inline constexpr MelodyNote kClose[] = {
    {0, 2, 72},  {2, 1, 69},  {3, 1, 67},  {4, 2, 64},  {6, 2, 67},  {8, 1, 69},
    {9, 1, 67},  {10, 1, 64}, {11, 1, 62}, {12, 2, 60}, {14, 1, 64}, {15, 1, 67},
};

// The bass lines: one low note a bar.
inline constexpr MelodyNote kBassHome[] = {{0, 4, 48}, {4, 4, 45}, {8, 4, 43}, {12, 4, 48}};
inline constexpr MelodyNote kBassAway[] = {{0, 4, 45}, {4, 4, 43}, {8, 4, 40}, {12, 4, 43}};
inline constexpr MelodyNote kBassLifting[] = {{0, 4, 48}, {4, 4, 45}, {8, 4, 50}, {12, 4, 43}};
inline constexpr MelodyNote kBassHigh[] = {{0, 8, 43}, {8, 8, 45}};
inline constexpr MelodyNote kBassClimbing[] = {{0, 4, 45}, {4, 4, 43}, {8, 4, 48}, {12, 4, 50}};
inline constexpr MelodyNote kBassClosing[] = {{0, 4, 48}, {4, 4, 45}, {8, 8, 43}};

// The broken chord over a bass note, in semitones above it, eighth by eighth: two octaves up,
// the fifth over that, three octaves up, the fifth again.
inline constexpr int kBrokenChord[4] = {24, 31, 36, 31};

// One section of the form: its phrase of the tune, its bass line, and whether a ripple of broken
// chords (each bar's bass note two octaves up, its fifth and its octave) runs under the tune.
struct MelodySection {
  std::span<const MelodyNote> tune;
  std::span<const MelodyNote> bass;
  bool brokenChords;
};

inline constexpr MelodySection kForm[kMelodySections] = {
    {kTheme, kBassHome, false},     {kAnswer, kBassAway, false},
    {kThemeRising, kBassLifting, true}, {kMiddle, kBassHigh, true},
    {kAnswerClimbing, kBassClimbing, false}, {kClose, kBassClosing, true},
};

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

inline constexpr double kMelodyTwoPi = 6.283185307179586;

// The kinds of voice in the score.
enum class Voice {
  Bell,     // a sine with a little of its octave: a soft bell, ringing on past its beat
  Pluck,    // a plain sine, short: a string plucked far off
  Triangle  // the bass
};

// The samples of one note, as a voice plays it: its loudness (envelope) times its wave.
inline std::vector<double> playNote(Voice voice, int pitch, double lifeSeconds,
                                    double attackSeconds, double decaySeconds, int sampleRate) {
  const double frequency = pitchFrequency(pitch);
  std::vector<double> samples(static_cast<std::size_t>(lifeSeconds * sampleRate));
  // The sine turns by the same angle every sample: a rotation of (cos, sin) instead of a sine
  // for each, which makes a minute of music in a few hundredths of a second.
  const double step = kMelodyTwoPi * frequency / sampleRate;
  const double turnCos = std::cos(step), turnSin = std::sin(step);
  double cosine = 1.0, sine = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double wave = 0.0;
    switch (voice) {
      case Voice::Bell:
        wave = sine + 0.2 * (2.0 * sine * cosine);  // and its octave: sin 2x = 2 sin x cos x
        break;
      case Voice::Pluck:
        wave = sine;
        break;
      case Voice::Triangle: {
        const double phase = frequency * t - std::floor(frequency * t);
        wave = 4.0 * std::abs(phase - 0.5) - 1.0;
        break;
      }
    }
    samples[i] = envelope(t, attackSeconds, decaySeconds, lifeSeconds, 0.2) * wave;
    const double turned = cosine * turnCos - sine * turnSin;
    sine = sine * turnCos + cosine * turnSin;
    cosine = turned;
  }
  return samples;
}

// Mixes the notes of the score into a mono loop. A note that recurs (the same voice, pitch and
// length) is played once and mixed in wherever it sounds, so that a long tune is made quickly.
class MelodyMixer {
 public:
  MelodyMixer(std::vector<double>& loop, int sampleRate) : loop_(loop), sampleRate_(sampleRate) {}

  // Adds a note from `startSeconds`, wrapping past the end of the loop round to its start.
  void add(Voice voice, int pitch, double startSeconds, double lifeSeconds, double amplitude,
           double attackSeconds, double decaySeconds) {
    const Key key{voice, pitch, lifeSeconds, attackSeconds, decaySeconds};
    auto found = played_.find(key);
    if (found == played_.end()) {
      found = played_
                  .emplace(key, playNote(voice, pitch, lifeSeconds, attackSeconds, decaySeconds,
                                         sampleRate_))
                  .first;
    }
    const std::vector<double>& note = found->second;
    const std::size_t length = loop_.size();
    if (length == 0) return;
    std::size_t at = static_cast<std::size_t>(std::llround(startSeconds * sampleRate_)) % length;
    for (std::size_t i = 0; i < note.size(); ++i) {
      loop_[at] += amplitude * note[i];
      if (++at == length) at = 0;
    }
  }

 private:
  struct Key {
    Voice voice;
    int pitch;
    double life, attack, decay;
    bool operator<(const Key& other) const {
      return std::tie(voice, pitch, life, attack, decay) <
             std::tie(other.voice, other.pitch, other.life, other.attack, other.decay);
    }
  };
  std::vector<double>& loop_;
  int sampleRate_;
  std::map<Key, std::vector<double>> played_;
};

// Adds one section of the score, `startBeat` beats into the loop.
inline void addSection(MelodyMixer& mixer, const MelodySection& section, double startBeat) {
  const auto at = [startBeat](double beat) { return (startBeat + beat) * kMelodyBeatSeconds; };
  for (const MelodyNote& note : section.tune) {
    const double life = note.beats * kMelodyBeatSeconds + 1.2;
    mixer.add(Voice::Bell, note.pitch, at(note.beat), life, 1.0, 0.015, 0.9);
    // A quiet echo a dotted eighth later gives the room some air.
    mixer.add(Voice::Bell, note.pitch, at(note.beat) + 0.5625, life, 0.25, 0.015, 0.9);
  }
  for (const MelodyNote& note : section.bass) {
    mixer.add(Voice::Triangle, note.pitch, at(note.beat), note.beats * kMelodyBeatSeconds + 0.4,
              0.45, 0.08, 2.5);
    if (!section.brokenChords) continue;
    // Eighths of the chord over the bass note, soft and short.
    const int eighths = static_cast<int>(note.beats * 2.0);
    for (int k = 0; k < eighths; ++k) {
      mixer.add(Voice::Pluck, note.pitch + kBrokenChord[k % 4], at(note.beat + 0.5 * k), 0.45,
                0.16, 0.01, 0.18);
    }
  }
}

}  // namespace detail

// The tune as interleaved samples in [-1, 1] for `channels` channels at `sampleRate` samples a
// second, exactly kMelodySeconds long; every channel carries the same signal.
inline std::vector<float> synthesizeMelody(int sampleRate, int channels) {
  sampleRate = std::max(sampleRate, 1);
  channels = std::max(channels, 1);
  std::vector<double> loop(static_cast<std::size_t>(std::llround(kMelodySeconds * sampleRate)),
                           0.0);
  detail::MelodyMixer mixer(loop, sampleRate);
  for (int k = 0; k < kMelodySections; ++k) {
    detail::addSection(mixer, detail::kForm[k], k * kMelodySectionBeats);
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
