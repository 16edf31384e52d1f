// The synthesized sounds of play: each short, quiet beside the music, starting and ending on
// silence, the same every time, and each its own.
#include "front/desktop/sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "front/desktop/melody.h"

namespace platform::desktop {
namespace {

constexpr int kRate = 44100;

TEST(SoundEffects, EveryCueIsShortQuietAndStartsAndEndsOnSilence) {
  for (Cue cue : kHeardCues) {
    const std::vector<float> samples = synthesizeSound(cue, kRate);
    const int which = static_cast<int>(cue);
    ASSERT_FALSE(samples.empty()) << which;
    const double seconds = static_cast<double>(samples.size()) / kRate;
    // The sounds of steps, knocks and pushes are over before the next step starts (a quarter
    // of a second at walking speed); the tunes for a win are longer but under two seconds.
    const bool tune =
        cue == Cue::LevelWon || cue == Cue::SeriesWon || cue == Cue::SeriesLost || cue == Cue::Exit;
    EXPECT_LE(seconds, tune ? 2.0 : 0.4) << which;
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.1f) << which;
    EXPECT_LE(peak, kSoundPeak + 1e-4f) << which;
    // A jump from or to silence is heard as a click.
    EXPECT_LT(std::abs(samples.front()), 0.01f) << which;
    EXPECT_LT(std::abs(samples.back()), 0.01f) << which;
    // It rises out of silence and fades back into it: its first and last millisecond stay low.
    const std::size_t millisecond = kRate / 1000;
    for (std::size_t i = 0; i < millisecond; ++i) {
      EXPECT_LT(std::abs(samples[i]), 0.35f * peak) << which << ", sample " << i;
      EXPECT_LT(std::abs(samples[samples.size() - 1 - i]), 0.1f * peak) << which << ", end " << i;
    }
  }
}

TEST(SoundEffects, EveryCueButAnUndoIsHeard) {
  // A cue added to the game and forgotten here would pass in silence.
  for (int value = 0; value <= static_cast<int>(Cue::Undo); ++value) {
    const Cue cue = static_cast<Cue>(value);
    const bool heard = std::find(std::begin(kHeardCues), std::end(kHeardCues), cue) !=
                       std::end(kHeardCues);
    EXPECT_EQ(heard, cue != Cue::Undo) << value;
  }
  EXPECT_TRUE(synthesizeSound(Cue::Undo, kRate).empty()) << "the pieces glide back in silence";
}

TEST(SoundEffects, AStepIsQuieterThanTheMusicAndTheTunesAreAsLoud) {
  const auto peakOf = [](Cue cue) {
    float peak = 0.0f;
    for (float sample : synthesizeSound(cue, kRate)) peak = std::max(peak, std::abs(sample));
    return peak;
  };
  EXPECT_LT(peakOf(Cue::Step), kMelodyPeak) << "a step, heard hundreds of times, stays soft";
  EXPECT_GE(peakOf(Cue::LevelWon), peakOf(Cue::Step));
}

TEST(SoundEffects, AreTheSameEveryTimeAndEachItsOwn) {
  for (Cue cue : kHeardCues) {
    EXPECT_EQ(synthesizeSound(cue, kRate), synthesizeSound(cue, kRate)) << static_cast<int>(cue);
    for (Cue other : kHeardCues) {
      if (other == cue) continue;
      EXPECT_NE(synthesizeSound(cue, kRate), synthesizeSound(other, kRate))
          << static_cast<int>(cue) << " sounds like " << static_cast<int>(other);
    }
  }
  // Made for the device's rate, each lasts as long at any rate.
  for (Cue cue : kHeardCues) {
    const double at44 = static_cast<double>(synthesizeSound(cue, 44100).size()) / 44100;
    const double at22 = static_cast<double>(synthesizeSound(cue, 22050).size()) / 22050;
    EXPECT_NEAR(at44, at22, 0.001) << static_cast<int>(cue);
  }
}

}  // namespace
}  // namespace platform::desktop
