// The short sounds of play, made in code like the tune (melody.h): a soft tick for a step, a dull
// knock for a refused one, a scrape for a push, a ratchet for a turnstile, a splash for a box
// sinking, a rising chime for a figure leaving, and little tunes for a level won and a series
// won or lost.
//
// Design note. Each sound is short and quiet beside the music, and like every note of the tune
// it starts and ends on silence (a jump is heard as a click). Noise comes from a fixed
// pseudo-random sequence, so a sound is the same every time and in every test.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/feedback.h"

namespace platform::desktop {

// The loudest sample of any sound, as a fraction of full scale.
inline constexpr float kSoundPeak = 0.45f;

namespace detail {

inline constexpr double kSoundTwoPi = 6.283185307179586;

// A fixed sequence of noise in [-1, 1].
class Noise {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// Mixes one voice into `out` from `start` seconds for `life` seconds: its loudness rises over
// 3 ms, falls away with `decay` seconds and fades to silence over its last 15 ms.
template <class Wave>
void addVoice(std::vector<double>& out, int sampleRate, double start, double life, double amplitude,
              double decay, Wave wave) {
  const auto first = static_cast<std::size_t>(std::llround(start * sampleRate));
  const auto count = static_cast<std::size_t>(life * sampleRate);
  if (out.size() < first + count) out.resize(first + count, 0.0);
  constexpr double kRise = 0.003, kFade = 0.015;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double level = std::min(1.0, t / kRise) * std::exp(-t / decay);
    const double untilEnd = life - t;
    if (untilEnd < kFade) level *= std::max(0.0, untilEnd / kFade);
    out[first + i] += amplitude * level * wave(t);
  }
}

inline double pitchHertz(int pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// A soft bell of a MIDI pitch: a sine with a little of its octave.
inline auto bell(int pitch) {
  const double f = pitchHertz(pitch);
  return [f](double t) {
    return std::sin(kSoundTwoPi * f * t) + 0.25 * std::sin(2.0 * kSoundTwoPi * f * t);
  };
}

// A sine whose frequency glides from `from` to `to` hertz over `seconds`.
inline auto glide(double from, double to, double seconds) {
  return [from, to, seconds](double t) {
    const double k = (to - from) / seconds;
    const double phase = t < seconds
                             ? from * t + 0.5 * k * t * t
                             : from * seconds + 0.5 * k * seconds * seconds + to * (t - seconds);
    return std::sin(kSoundTwoPi * phase);
  };
}

// Noise smoothed by a one-pole low-pass filter of roughly `cutoff` hertz.
inline auto rumble(int sampleRate, double cutoff) {
  const double alpha = 1.0 - std::exp(-kSoundTwoPi * cutoff / sampleRate);
  return [alpha, noise = Noise(), smooth = 0.0](double) mutable {
    smooth += alpha * (noise.next() - smooth);
    return 3.0 * smooth;
  };
}

// Noise between `cutoff` and four times it: a hiss without the harsh top.
inline auto hiss(int sampleRate, double cutoff) {
  const double low = 1.0 - std::exp(-kSoundTwoPi * cutoff / sampleRate);
  const double high = 1.0 - std::exp(-kSoundTwoPi * 4.0 * cutoff / sampleRate);
  return [low, high, noise = Noise(), bright = 0.0, dull = 0.0](double) mutable {
    bright += high * (noise.next() - bright);
    dull += low * (bright - dull);
    return 2.0 * (bright - dull);
  };
}

// A little tune of bell notes: each (start in seconds, MIDI pitch).
template <std::size_t N>
void addTune(std::vector<double>& out, int sampleRate, const double (&notes)[N][2], double ring,
             double amplitude) {
  for (const auto& note : notes) {
    addVoice(out, sampleRate, note[0], ring, amplitude, 0.35, bell(static_cast<int>(note[1])));
  }
}

}  // namespace detail

// The sound of `cue` as mono samples in [-1, 1] at `sampleRate` samples a second; none for a cue
// that is seen only.
inline std::vector<float> synthesizeSound(Cue cue, int sampleRate) {
  using namespace detail;
  sampleRate = std::max(sampleRate, 1);
  std::vector<double> out;
  double peak = kSoundPeak;
  switch (cue) {
    case Cue::Step:
      // A soft wooden tick, dropping a little in pitch.
      addVoice(out, sampleRate, 0.0, 0.07, 1.0, 0.018, glide(620.0, 380.0, 0.04));
      peak = 0.22f;
      break;
    case Cue::Blocked:
      // A dull knock against something that does not give.
      addVoice(out, sampleRate, 0.0, 0.12, 1.0, 0.03, glide(170.0, 110.0, 0.08));
      addVoice(out, sampleRate, 0.0, 0.04, 0.25, 0.01, rumble(sampleRate, 900.0));
      peak = 0.3f;
      break;
    case Cue::Push:
      // A crate scraping one cell over the floor.
      addVoice(out, sampleRate, 0.0, 0.24, 1.0, 0.12, rumble(sampleRate, 500.0));
      addVoice(out, sampleRate, 0.0, 0.2, 0.35, 0.1, glide(95.0, 80.0, 0.2));
      peak = 0.32f;
      break;
    case Cue::Turn:
      // A ratchet: three clicks as the arms sweep round, over a soft whoosh.
      for (int k = 0; k < 3; ++k) {
        addVoice(out, sampleRate, 0.05 * k, 0.03, 1.0, 0.006, hiss(sampleRate, 1500.0));
      }
      addVoice(out, sampleRate, 0.0, 0.26, 0.35, 0.1, rumble(sampleRate, 1200.0));
      peak = 0.32f;
      break;
    case Cue::Sink:
      // A splash, then a bubble going down.
      addVoice(out, sampleRate, 0.0, 0.36, 1.0, 0.09, hiss(sampleRate, 700.0));
      addVoice(out, sampleRate, 0.06, 0.22, 0.8, 0.08, glide(640.0, 210.0, 0.18));
      peak = 0.38f;
      break;
    case Cue::Exit: {
      // A rising chime: the figure is through.
      const double notes[3][2] = {{0.0, 72}, {0.08, 76}, {0.16, 79}};
      addTune(out, sampleRate, notes, 0.45, 1.0);
      peak = 0.3f;
      break;
    }
    case Cue::LevelWon: {
      const double notes[4][2] = {{0.0, 72}, {0.12, 76}, {0.24, 79}, {0.36, 84}};
      addTune(out, sampleRate, notes, 0.7, 1.0);
      break;
    }
    case Cue::SeriesWon: {
      const double notes[7][2] = {{0.0, 67},  {0.12, 72}, {0.24, 76}, {0.36, 79},
                                  {0.54, 76}, {0.66, 79}, {0.84, 84}};
      addTune(out, sampleRate, notes, 0.75, 1.0);
      break;
    }
    case Cue::SeriesLost: {
      // The same bells falling away, slower.
      const double notes[4][2] = {{0.0, 67}, {0.2, 64}, {0.4, 62}, {0.6, 57}};
      addTune(out, sampleRate, notes, 0.6, 1.0);
      peak = 0.35f;
      break;
    }
    case Cue::Undo:
      // Seen only: the pieces glide back.
      break;
    case Cue::CannotReach:
    case Cue::WalkTo:
      // Seen only: a mark on the tapped cell; the walk's steps are heard as steps.
      break;
  }
  double loudest = 0.0;
  for (double sample : out) loudest = std::max(loudest, std::abs(sample));
  const double gain = loudest > 0.0 ? peak / loudest : 0.0;
  std::vector<float> samples(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) samples[i] = static_cast<float>(out[i] * gain);
  return samples;
}

// Every cue that is heard, for a player that makes all its sounds at once.
inline constexpr Cue kHeardCues[] = {Cue::Step,     Cue::Blocked,   Cue::Push,
                                   Cue::Turn,     Cue::Sink,      Cue::Exit,
                                   Cue::LevelWon, Cue::SeriesWon, Cue::SeriesLost};

// Which reports of the feedback log are to be heard, each once. A figure that keeps pressing
// against what blocks it has its step refused in every frame; that is heard once, when it
// begins, and again only after a pause.
class HeardCues {
 public:
  // How soon a refusal after the last one of the same figure counts as the same push.
  static constexpr double kSamePushSeconds = 0.1;

  // The cues reported since the last call, oldest first.
  std::vector<Cue> take(const Feedback& feedback) {
    std::vector<Cue> cues;
    for (const FeedbackEvent& event : feedback.recent()) {
      if (event.serial <= seen_) continue;
      seen_ = event.serial;
      if (event.cue == Cue::Blocked) {
        const bool goesOn =
            event.object == lastBlocked_ && event.time - lastBlockedAt_ < kSamePushSeconds;
        lastBlocked_ = event.object;
        lastBlockedAt_ = event.time;
        if (goesOn) continue;
      }
      cues.push_back(event.cue);
    }
    return cues;
  }

 private:
  std::uint64_t seen_ = 0;
  ObjectRef lastBlocked_;
  double lastBlockedAt_ = -1.0;
};

}  // namespace platform::desktop
