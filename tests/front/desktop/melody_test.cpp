// The synthesized music: its length, its loudness and the smoothness that keeps it free of clicks,
// across the loop point too.
#include "front/desktop/melody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace platform::desktop {
namespace {

constexpr int kRate = 44100;

TEST(Melody, LastsTheLoopLengthOnEveryChannel) {
  const std::vector<float> stereo = synthesizeMelody(kRate, 2);
  EXPECT_EQ(stereo.size(), static_cast<std::size_t>(std::llround(kMelodySeconds * kRate)) * 2);
  // At least a minute before it comes round again, and not so long that it fills the memory.
  EXPECT_GE(kMelodySeconds, 60.0);
  EXPECT_LE(kMelodySeconds, 120.0);
  for (std::size_t i = 0; i < stereo.size(); i += 2) {
    ASSERT_EQ(stereo[i], stereo[i + 1]) << "sample " << i / 2;
  }
  const std::vector<float> mono = synthesizeMelody(22050, 1);
  EXPECT_EQ(mono.size(), static_cast<std::size_t>(std::llround(kMelodySeconds * 22050)));
}

TEST(Melody, PeaksQuietlyAndIsNeverSilentForLong) {
  const std::vector<float> samples = synthesizeMelody(kRate, 1);
  float peak = 0.0f;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  EXPECT_NEAR(peak, kMelodyPeak, 1e-4);
  // Every half second of the loop carries sound: the tune has no gaps.
  const std::size_t window = kRate / 2;
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    float loudest = 0.0f;
    for (std::size_t i = start; i < start + window; ++i) {
      loudest = std::max(loudest, std::abs(samples[i]));
    }
    EXPECT_GT(loudest, 0.02f) << "quiet half second at " << start / static_cast<double>(kRate);
  }
}

TEST(Melody, NoSampleJumpsAnywhereIncludingTheLoopPoint) {
  const std::vector<float> samples = synthesizeMelody(kRate, 1);
  ASSERT_FALSE(samples.empty());
  // The steepest a soft tune gets at this rate is a few hundredths of full scale per sample; a
  // note cut off or a seam at the loop point jumps by far more.
  float steepest = 0.0f;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    steepest = std::max(steepest, std::abs(samples[i + 1] - samples[i]));
  }
  EXPECT_LT(steepest, 0.05f);
}

TEST(Melody, TheLoopPointIsAsSmoothAsTheSoundAroundIt) {
  const std::vector<float> samples = synthesizeMelody(kRate, 1);
  constexpr std::size_t kAround = 64;
  ASSERT_GT(samples.size(), 2 * kAround);
  // Notes still ring at the end of the loop, so a seam would be heard there.
  float endLoudness = 0.0f;
  float localSteepest = 0.0f;
  for (std::size_t i = samples.size() - kAround; i + 1 < samples.size(); ++i) {
    endLoudness = std::max(endLoudness, std::abs(samples[i]));
    localSteepest = std::max(localSteepest, std::abs(samples[i + 1] - samples[i]));
  }
  for (std::size_t i = 0; i < kAround; ++i) {
    localSteepest = std::max(localSteepest, std::abs(samples[i + 1] - samples[i]));
  }
  ASSERT_GT(endLoudness, 0.01f);
  const float seamStep = std::abs(samples.front() - samples.back());
  EXPECT_LE(seamStep, 1.5f * localSteepest);
}

TEST(Melody, DoesNotRepeatItselfBeforeTheLoopComesRound) {
  // A tune that plays a shorter stretch again and again looks like itself shifted by that
  // stretch; this one is unlike itself at every shift of whole beats short of its whole length.
  constexpr int kLowRate = 8000;
  const std::vector<float> samples = synthesizeMelody(kLowRate, 1);
  const std::size_t length = samples.size();
  double energy = 0.0;
  for (float sample : samples) energy += static_cast<double>(sample) * sample;
  ASSERT_GT(energy, 0.0);
  const auto beat = static_cast<std::size_t>(std::llround(kMelodyBeatSeconds * kLowRate));
  double closest = 0.0;
  int closestBeats = 0;
  for (int beats = 1; beats < kMelodyBeats; ++beats) {
    const std::size_t shift = static_cast<std::size_t>(beats) * beat;
    double overlap = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
      overlap += static_cast<double>(samples[i]) * samples[(i + shift) % length];
    }
    if (overlap / energy > closest) {
      closest = overlap / energy;
      closestBeats = beats;
    }
  }
  EXPECT_LT(closest, 0.5) << "it sounds much the same again after " << closestBeats << " beats";
}

TEST(Melody, EveryNoteOfTheScoreIsInCMajorPentatonic) {
  // C, D, E, G and A: no two of them are a semitone apart, so no notes sounding together clash.
  const auto pentatonic = [](int pitch) {
    const int degree = ((pitch % 12) + 12) % 12;
    return degree == 0 || degree == 2 || degree == 4 || degree == 7 || degree == 9;
  };
  int notes = 0;
  for (const detail::MelodySection& section : detail::kForm) {
    for (const detail::MelodyNote& note : section.tune) {
      EXPECT_TRUE(pentatonic(note.pitch)) << "tune note " << note.pitch << " at " << note.beat;
      EXPECT_GE(note.beat, 0.0);
      EXPECT_LE(note.beat + note.beats, kMelodySectionBeats) << "a note that spills over";
      ++notes;
    }
    for (const detail::MelodyNote& note : section.bass) {
      EXPECT_TRUE(pentatonic(note.pitch)) << "bass note " << note.pitch << " at " << note.beat;
      EXPECT_LE(note.beat + note.beats, kMelodySectionBeats);
      if (!section.brokenChords) continue;
      for (int step : detail::kBrokenChord) {
        EXPECT_TRUE(pentatonic(note.pitch + step))
            << "broken chord note " << note.pitch + step << " over " << note.pitch;
      }
    }
  }
  EXPECT_GT(notes, 60) << "a tune, not a few notes";
}

TEST(Melody, EnvelopeRisesFallsAndEndsOnSilence) {
  EXPECT_EQ(detail::envelope(-0.1, 0.02, 1.0, 2.0, 0.2), 0.0);
  EXPECT_NEAR(detail::envelope(0.01, 0.02, 1.0, 2.0, 0.2), 0.5 * std::exp(-0.01), 1e-9);
  EXPECT_GT(detail::envelope(0.02, 0.02, 1.0, 2.0, 0.2),
            detail::envelope(1.0, 0.02, 1.0, 2.0, 0.2));
  EXPECT_LT(detail::envelope(1.999, 0.02, 1.0, 2.0, 0.2), 0.001);
  EXPECT_EQ(detail::envelope(2.0, 0.02, 1.0, 2.0, 0.2), 0.0);
}

}  // namespace
}  // namespace platform::desktop
